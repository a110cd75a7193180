/*
 * Puts formatted amounts and loaded icons onto UI targets, and sends the toast for a missing
 * advertisement. The setUnitText overloads differ only in target type and share GetUnitText, so
 * one value reads the same on each.
 */
#include "ui/UiGameExtension.h"

#include <any>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/Text.h"
#include "ui/ImageText.h"
#include "ui/SpriteText.h"

void UiGameExtension::toastNoAd() {
    // The payload is wrapped as a std::string, so a receiver must any_cast to that type, not to
    // const char*.
    MrEvent::GetInstance()->dispatch<std::any>(GameEvent::TOAST_MSG, std::string(NO_AD_MSG));
}

void UiGameExtension::setUnitText(engine::Text* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}

void UiGameExtension::setUnitText(ImageText* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}

void UiGameExtension::setUnitText(SpriteText* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}

void UiGameExtension::loadIcon(const std::string& path, engine::Image* image, bool nativeSize) {
    if (!image) return;
    // The load may finish after the image is destroyed; the handle lets the callback notice and
    // stop.
    engine::Handle<engine::Image> target(image);
    MrNative::GetInstance()->loadRes<engine::SpriteSheet>(
        path, [target, nativeSize](std::shared_ptr<const engine::SpriteSheet> sheet) {
            engine::Image* img = target.get();
            if (!img || !sheet) return;
            img->setSprite(engine::SpriteSheet::sprite(sheet));
            if (nativeSize) img->setNativeSize();
            // Enabled last, once sprite and size are set, so the image does not appear without its
            // picture.
            img->setEnabled(true);
        });
}
