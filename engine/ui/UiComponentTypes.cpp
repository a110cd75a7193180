/*
 * Fills a ComponentRegistry with the UI component types and ties each property name a template may
 * use to a member or a setter. registerUiComponentTypes adds the types one after another; the
 * property sets shared by graphics and by selectable controls come from two helper templates, so
 * they are spelled the same for each type that has them. Enum-valued properties rely on the
 * EnumNames tables in the header. The strings are what templates contain, so changing one breaks
 * the templates that use it, while renaming a C++ member only needs the pointer here changed.
 */
#include "engine/ui/UiComponentTypes.h"

#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiCamera.h"

namespace engine {
namespace {

// T must derive from Graphic, since the bound members are Graphic's. The builder is taken by
// non-const reference, so callers keep it in a variable and go on adding their own properties to
// it.
template <class T>
void describeGraphic(TypeBuilder<T>& t) {
    // Colour goes through setColor, whereas raycastTarget is bound to the member itself.
    t.prop("color", &Graphic::setColor).prop("raycastTarget", &Graphic::raycastTarget);
}

// Used for Button, Toggle and Slider. A property added here appears on all three, so its name must
// not clash with one they add themselves.
template <class T>
void describeSelectable(TypeBuilder<T>& t) {
    // Here interactable goes through a setter; the CanvasGroup property of the same name is bound
    // directly and belongs to another component.
    t.prop("interactable", &Selectable::setInteractable)
        .prop("transition", &Selectable::transition)
        .prop("targetGraphic", &Selectable::targetGraphic)
        .prop("normalColor", &Selectable::normalColor)
        .prop("pressedColor", &Selectable::pressedColor)
        .prop("disabledColor", &Selectable::disabledColor)
        .prop("pressedSprite", &Selectable::pressedSprite)
        .prop("disabledSprite", &Selectable::disabledSprite)
        .prop("pressedScale", &Selectable::pressedScale);
}

} // namespace

void registerUiComponentTypes(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .prop("referenceResolution", &Canvas::referenceResolution)
        .prop("scaleMode", &Canvas::scaleMode)
        .prop("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .prop("sortOrder", &Canvas::sortOrder);
    // Registered without properties: a template can name the component but has nothing to set on
    // it here. The same holds for RectMask below.
    registry.add<UiCamera>("UiCamera");
    registry.add<CanvasGroup>("CanvasGroup")
        .prop("alpha", &CanvasGroup::alpha)
        .prop("interactable", &CanvasGroup::interactable)
        .prop("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    registry.add<RectMask>("RectMask");
    // Negative preferred sizes mean no preference on that axis, and zero is a real size;
    // UiLayout::preferredSize reads them that way.
    registry.add<LayoutElement>("LayoutElement")
        .prop("preferredWidth", &LayoutElement::preferredWidth)
        .prop("preferredHeight", &LayoutElement::preferredHeight)
        .prop("ignoreLayout", &LayoutElement::ignoreLayout);

    auto image = registry.add<Image>("Image");
    describeGraphic(image);
    // The nativeSize entry is custom because setNativeSize takes no value to bind. It acts as a
    // switch: true calls it once, false does nothing and does not undo an earlier call.
    image.prop("sprite", &Image::setSprite)
        .prop("imageType", &Image::type)
        .prop("fillMethod", &Image::fillMethod)
        .prop("fillAmount", &Image::fillAmount)
        .prop("fillOrigin", &Image::fillOrigin)
        .prop("preserveAspect", &Image::preserveAspect)
        .custom("nativeSize", PropertyKind::Value, [](Image& i, const TemplateJson& j, BindContext&) -> std::string {
            // A value such as 1 or "true" is refused with this message, and the image is left
            // untouched.
            if (!j.is_boolean()) return "expected true or false";
            if (j.get<bool>()) i.setNativeSize();
            return {};
        });

    auto text = registry.add<Text>("Text");
    describeGraphic(text);
    text.prop("text", &Text::setText)
        .prop("key", &Text::setKey)
        .prop("fontFamily", &Text::fontFamily)
        .prop("fontSize", &Text::fontSize)
        .prop("bold", &Text::bold)
        .prop("alignment", &Text::alignment)
        .prop("wrap", &Text::wrap)
        .prop("shrinkToFit", &Text::shrinkToFit)
        .prop("outlineWidth", &Text::outlineWidth)
        .prop("outlineColor", &Text::outlineColor)
        .prop("shadowOffset", &Text::shadowOffset)
        .prop("shadowColor", &Text::shadowColor);

    auto button = registry.add<Button>("Button");
    describeSelectable(button);
    // The target is a UiEvent: templates fill its calls list, while listeners are added by code.
    button.prop("onClick", &Button::onClick);

    auto toggle = registry.add<Toggle>("Toggle");
    describeSelectable(toggle);
    // The starting state is bound to the WithoutNotify setter; a setter that fires onValueChanged
    // would run receivers while a template is still being applied.
    toggle.prop("isOn", &Toggle::setIsOnWithoutNotify)
        .prop("graphic", &Toggle::graphic)
        .prop("onValueChanged", &Toggle::onValueChanged);

    auto slider = registry.add<Slider>("Slider");
    describeSelectable(slider);
    // The limits are bound directly, but value goes through a setter, again the WithoutNotify one.
    slider.prop("minValue", &Slider::minValue)
        .prop("maxValue", &Slider::maxValue)
        .prop("wholeNumbers", &Slider::wholeNumbers)
        .prop("direction", &Slider::direction)
        .prop("fillRect", &Slider::fillRect)
        .prop("handleRect", &Slider::handleRect)
        .prop("value", &Slider::setValueWithoutNotify)
        .prop("onValueChanged", &Slider::onValueChanged);

    // The three drag events have template names that differ from their members: onBeginDrag,
    // onDrag and onEndDrag reach beginDragEvent, dragEvent and endDragEvent.
    registry.add<ScrollView>("ScrollView")
        .prop("content", &ScrollView::content)
        .prop("viewport", &ScrollView::viewport)
        .prop("horizontal", &ScrollView::horizontal)
        .prop("vertical", &ScrollView::vertical)
        .prop("movementType", &ScrollView::movementType)
        .prop("elasticity", &ScrollView::elasticity)
        .prop("inertia", &ScrollView::inertia)
        .prop("decelerationRate", &ScrollView::decelerationRate)
        .prop("paging", &ScrollView::paging)
        .prop("pageSnapTime", &ScrollView::pageSnapTime)
        .prop("flickSpeed", &ScrollView::flickSpeed)
        .prop("onValueChanged", &ScrollView::onValueChanged)
        .prop("onBeginDrag", &ScrollView::beginDragEvent)
        .prop("onDrag", &ScrollView::dragEvent)
        .prop("onEndDrag", &ScrollView::endDragEvent)
        .prop("onPageChanged", &ScrollView::onPageChanged);

    registry.add<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .prop("padding", &HorizontalLayoutGroup::padding)
        .prop("spacing", &HorizontalLayoutGroup::spacing)
        .prop("childAlignment", &HorizontalLayoutGroup::childAlignment)
        .prop("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
        .prop("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
        .prop("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth)
        .prop("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight);
    // The two axes are independent; UiLayout::fit resizes only those set to PreferredSize.
    registry.add<ContentSizeFitter>("ContentSizeFitter")
        .prop("horizontalFit", &ContentSizeFitter::horizontalFit)
        .prop("verticalFit", &ContentSizeFitter::verticalFit);

    registry.add<Animation>("Animation")
        .prop("clips", &Animation::setClips)
        .prop("playAutomatically", &Animation::playAutomatically);
}

} // namespace engine
