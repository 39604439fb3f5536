/*
 * Ties each component class of the game to the string name it is registered under. The headers are
 * included because the registration template is instantiated here for every listed class. A new
 * component needs both its include and a line in the function below.
 */
#include "Scripts/GameTypes.h"

#include "FBS/FBS.h"
#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/EyesLook.h"
#include "Scripts/HeldButton.h"
#include "Scripts/IdleLife.h"
#include "Scripts/LongPressEventTrigger.h"
#include "Scripts/NotNow.h"
#include "Scripts/ObjectAnimations.h"
#include "Scripts/OpenScene.h"
#include "Scripts/OutfitButtons.h"
#include "Scripts/OutfitCheer.h"
#include "Scripts/PhotoAlbum.h"
#include "Scripts/PutNearScreen.h"
#include "Scripts/RandomBG.h"
#include "Scripts/RavloSounds.h"
#include "Scripts/SampleButton.h"
#include "Scripts/SettingsToggle.h"
#include "Scripts/Sparkle.h"
#include "Scripts/Splash.h"
#include "Scripts/StartAnimation.h"
#include "Scripts/SwipeAndPinch.h"
#include "Scripts/TakePhoto.h"
#include "Scripts/TalkScript.h"
#include "Scripts/Viewfinder.h"
#include "Scripts/WebCamPhotoCamera.h"
#include "engine/core/Registry.h"

// Each string is a key of its own, separate from the C++ class name: renaming a class leaves the
// key as it was, while changing a string breaks scene files that still use the old one.
void registerGameTypes()
{
    engine::registerComponent<AudioController>("AudioController");
    // The two boxes are registered separately, since their constructors fix the side; their base
    // WardrobeBox has no entry.
    engine::registerComponent<BoxAnimLeft>("BoxAnimLeft");
    engine::registerComponent<BoxAnimRight>("BoxAnimRight");
    engine::registerComponent<EyesLook>("EyesLook");
    engine::registerComponent<FBS>("FBS");
    // Only the concrete control is listed: its base HeldControl leaves holdDone pure virtual, so
    // no object of that type can be created.
    engine::registerComponent<HeldButton>("HeldButton");
    engine::registerComponent<IdleLife>("IdleLife");
    engine::registerComponent<LongPressEventTrigger>("LongPressEventTrigger");
    engine::registerComponent<NotNow>("NotNow");
    engine::registerComponent<ObjectAnimations>("ObjectAnimations");
    engine::registerComponent<OpenScene>("OpenScene");
    engine::registerComponent<OutfitButtons>("OutfitButtons");
    engine::registerComponent<OutfitCheer>("OutfitCheer");
    engine::registerComponent<PhotoAlbum>("PhotoAlbum");
    engine::registerComponent<PutNearScreen>("PutNearScreen");
    engine::registerComponent<RandomBG>("RandomBG");
    engine::registerComponent<RavloSounds>("RavloSounds");
    engine::registerComponent<SampleButton>("SampleButton");
    engine::registerComponent<SettingsToggle>("SettingsToggle");
    engine::registerComponent<Sparkle>("Sparkle");
    engine::registerComponent<Splash>("Splash");
    engine::registerComponent<StartAnimation>("StartAnimation");
    engine::registerComponent<SwipeAndPinch>("SwipeAndPinch");
    engine::registerComponent<TakePhoto>("TakePhoto");
    engine::registerComponent<TalkScript>("TalkScript");
    engine::registerComponent<Viewfinder>("Viewfinder");
    engine::registerComponent<WebCamPhotoCamera>("WebCamPhotoCamera");
}
