#include "Scripts/BoxAnimLeft.h"

const BoxSide BoxAnimLeft::kSide{
    .left = true,
    .panel = "PanelOther",
    .otherPanel = "Panel",
    .buttonPrefix = "Button_",
    .objectPrefix = "Object_",
    .childList = "ravloLeft",
    .motherList = "ravlo_anneLeft",
    .holderTrigger = "HolderOther",
    .clip = "boxAnimLeft",
    .sound = Sound::BoxLeft,
    .enableOtherScroll = false,
    .camera =
        {
            .openOverOther = {{"cameraMoveRZero", true},
                              {"cameraMoveLZero", true},
                              {"cameraMoveLClose", false},
                              {"cameraMoveLOpen", false},
                              {"cameraMoveRClose", false},
                              {"cameraMoveROpen", false}},
            .open = {{"cameraMoveLZero", false},
                     {"cameraMoveRZero", false},
                     {"cameraMoveLClose", false},
                     {"cameraMoveLOpen", true}},
            .closeFromZero = {{"cameraMoveLZero", false},
                              {"cameraMoveRZero", false},
                              {"cameraMoveRClose", false},
                              {"cameraMoveROpen", true}},
            .close = {{"cameraMoveLZero", false},
                      {"cameraMoveRZero", false},
                      {"cameraMoveLClose", true},
                      {"cameraMoveLOpen", false}},
            .ownOpen = "cameraMoveLOpen",
            .otherOpen = "cameraMoveROpen",
        },
};

void BoxAnimLeft::AreaItem::describe(engine::RecordBuilder<AreaItem>& record)
{
    record.field("id", &AreaItem::id).field("group", &AreaItem::group).field("position", &AreaItem::position);
}

void BoxAnimLeft::describe(engine::TypeBuilder<BoxAnimLeft>& type)
{
    describeBox(type);
}

RAVLO_REGISTER_COMPONENT(BoxAnimLeft);
