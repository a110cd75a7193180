#include "ui/UiGameExtension.h"

#include "engine/ui/Text.h"
#include "ui/ImageText.h"
#include "ui/SpriteText.h"

void UiGameExtension::setUnitText(engine::Text* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}

void UiGameExtension::setUnitText(ImageText* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}

void UiGameExtension::setUnitText(SpriteText* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}
