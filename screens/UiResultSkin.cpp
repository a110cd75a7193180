/*
 * Holds a copy of one skin, fetches its picture asynchronously and ends in one of two exits:
 * confirming stores the skin's id as the one in use, closing leaves MrData alone. showOn hands a
 * skin to setSkin once the view exists, and the icon callback compares ids again when the picture
 * arrives.
 */
#include "screens/UiResultSkin.h"

#include <memory>

#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrNative.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/ui/SpriteSheet.h"

void UiResultSkin::setSkin(const ProtoHammerSkin& value) {
    // Stored before the image check, so event_confirm has the right id even when the template has
    // no icon image.
    cachedSkin = value;
    engine::Image* image = imgSkin.get();
    if (!image) return;
    engine::Handle<engine::Image> target(image);
    const int32_t shown = value.skinid();
    engine::Handle<UiResultSkin> self(this);
    MrNative::GetInstance()->loadRes<engine::SpriteSheet>(
        iconPath(value), [target, self, shown](std::shared_ptr<const engine::SpriteSheet> sheet) {
            engine::Image* img = target.get();
            // A later setSkin wins over an icon still on its way.
            if (!img || !sheet || !self || self->cachedSkin.skinid() != shown) return;
            img->setSprite(engine::SpriteSheet::sprite(sheet));
            img->setNativeSize();
            img->setEnabled(true);
        });
}

void UiResultSkin::showOn(BaseUi& view, const ProtoHammerSkin& skin) {
    if (auto* result = dynamic_cast<UiResultSkin*>(&view)) result->setSkin(skin);
}

void UiResultSkin::onUiOpenStart() { MrAudio::GetInstance()->playSound(SOUND_FORTUNE); }

void UiResultSkin::event_confirm() {
    // The id has to be stored before close(): UiSkin's close-start callback compares it with the
    // won skin's id to decide whether the selection moves.
    MrData::GetInstance()->setCurrHammerSkinId(cachedSkin.skinid());
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultSkinYes);
}

void UiResultSkin::event_close() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultSkinNo);
}
