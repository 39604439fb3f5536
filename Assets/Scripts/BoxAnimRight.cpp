#include "Scripts/BoxAnimRight.h"

const BoxSide BoxAnimRight::kSide{
    .left = false,
    .panel = "Panel",
    .otherPanel = "PanelOther",
    .buttonPrefix = "Button",
    .objectPrefix = "Object",
    .childList = "ravloRight",
    .motherList = "ravlo_anneRight",
    .holderTrigger = "Holder",
    .clip = "boxAnimRight",
    .sound = Sound::BoxRight,
    .enableOtherScroll = true,
    .camera =
        {
            .openOverOther = {{"cameraMoveLZero", true},
                              {"cameraMoveRZero", true},
                              {"cameraMoveRClose", false},
                              {"cameraMoveROpen", false},
                              {"cameraMoveLClose", false},
                              {"cameraMoveLOpen", false}},
            .open = {{"cameraMoveLZero", false},
                     {"cameraMoveRZero", false},
                     {"cameraMoveROpen", true},
                     {"cameraMoveRClose", false}},
            .closeFromZero = {{"cameraMoveLZero", false},
                              {"cameraMoveRZero", false},
                              {"cameraMoveLOpen", true},
                              {"cameraMoveLClose", false}},
            .close = {{"cameraMoveLZero", false},
                      {"cameraMoveRZero", false},
                      {"cameraMoveROpen", false},
                      {"cameraMoveRClose", true}},
            .ownOpen = "cameraMoveROpen",
            .otherOpen = "cameraMoveLOpen",
        },
};

void BoxAnimRight::AreaItem::describe(engine::RecordBuilder<AreaItem>& record)
{
    record.field("id", &AreaItem::id).field("group", &AreaItem::group).field("position", &AreaItem::position);
}

void BoxAnimRight::describe(engine::TypeBuilder<BoxAnimRight>& type)
{
    describeBox(type);
}

RAVLO_REGISTER_COMPONENT(BoxAnimRight);
