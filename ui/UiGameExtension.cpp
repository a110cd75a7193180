/*
 * Puts formatted amounts, icons and a toast on the UI and keeps a rectangle within bounds. The
 * setUnitText overloads differ only in their target; the string comes from GetUnitText each time.
 * Icons arrive through a callback, while the other helpers do their work before returning.
 */
#include "engine/scene/Node.h"
#include "ui/UiGameExtension.h"

#include <algorithm>
#include <any>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "engine/scene/Handle.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/Text.h"
#include "ui/GameTexts.h"
#include "ui/ImageText.h"
#include "ui/SpriteText.h"

void UiGameExtension::toastNoAd() {
    MrEvent::GetInstance()->dispatch<std::any>(GameEvent::TOAST_MSG, engine::Catalogue::tr(GameTexts::NO_AD));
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
    // The image may be destroyed while the picture loads; the handle then gives null and the
    // callback leaves.
    engine::Handle<engine::Image> target(image);
    MrNative::GetInstance()->loadRes<engine::SpriteSheet>(
        path, [target, nativeSize](std::shared_ptr<const engine::SpriteSheet> sheet) {
            engine::Image* img = target.get();
            if (!img || !sheet) return;
            // The sprite goes in before setNativeSize, which takes its size from it, and the image
            // is enabled last, so it is not turned on without its picture.
            img->setSprite(engine::SpriteSheet::sprite(sheet));
            if (nativeSize) img->setNativeSize();
            img->setEnabled(true);
        });
}

void UiGameExtension::keepInside(engine::RectTransform* rect, const engine::RectTransform* bounds) {
    if (!rect || !bounds) return;
    glm::vec3 r[4], b[4];
    rect->worldCorners(r);
    bounds->worldCorners(b);
    // Corners 0 and 2 are the bottom-left and the top-right.
    glm::vec3 shift(0.0f);
    // Each axis is settled alone. With bounds 0 to 100, a rectangle at 90 to 120 shifts by -20 to
    // 70 to 100; one at 0 to 140 is too wide, so its centre moves from 70 to 50 and it overhangs
    // by 20 on both sides.
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = r[0][axis], hi = r[2][axis], min = b[0][axis], max = b[2][axis];
        if (hi - lo > max - min)
            shift[axis] = (min + max) * 0.5f - (lo + hi) * 0.5f;
        else if (lo < min)
            shift[axis] = min - lo;
        else if (hi > max)
            shift[axis] = max - hi;
    }
    // The corners are in world space, so the shift is added to the world position; z is left as it
    // was.
    if (shift != glm::vec3(0.0f)) rect->node()->setPosition(rect->node()->position() + shift);
}
