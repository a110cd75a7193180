// The engine's UI components as templates name them ("Image", "Button", "ScrollView", ...), with
// their properties, and the names templates use for the UI's enums. UiSystem::install registers
// them; tools that read templates without an engine call registerUiComponentTypes themselves.
#pragma once

#include <utility>

#include "engine/ui/Alignment.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TypeBuilder.h"

namespace engine {

// The default argument is evaluated at each call, so calling with no argument fills the global
// registry, and passing another registry leaves the global one alone.
void registerUiComponentTypes(ComponentRegistry& registry = ComponentRegistry::global());

// Each table pairs the text in a template with its enumerator, so the order of rows and the
// enumerators' numeric values do not matter to templates. A specialisation has to be visible
// before EnumNames is first instantiated for that enum, which is why the tables sit in this
// header. A new enumerator without a row still compiles, but has no name to write in a template.
template <>
struct EnumNames<Alignment> {
    static constexpr std::pair<const char*, Alignment> values[] = {
        {"UpperLeft", Alignment::UpperLeft},       {"UpperCenter", Alignment::UpperCenter},
        {"UpperRight", Alignment::UpperRight},     {"MiddleLeft", Alignment::MiddleLeft},
        {"MiddleCenter", Alignment::MiddleCenter}, {"MiddleRight", Alignment::MiddleRight},
        {"LowerLeft", Alignment::LowerLeft},       {"LowerCenter", Alignment::LowerCenter},
        {"LowerRight", Alignment::LowerRight},
    };
};

// The property that takes these names is called imageType in templates, although the member is
// Image::type.
template <>
struct EnumNames<Image::Type> {
    static constexpr std::pair<const char*, Image::Type> values[] = {
        {"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}, {"Filled", Image::Type::Filled}};
};

// Read through the fillMethod property, separate from the Filled type above: naming a method here
// does not select that type.
template <>
struct EnumNames<Image::FillMethod> {
    static constexpr std::pair<const char*, Image::FillMethod> values[] = {{"Horizontal", Image::FillMethod::Horizontal},
                                                                           {"Vertical", Image::FillMethod::Vertical}};
};

// ColorTint and SpriteSwap correspond to the separate colour and sprite properties that
// describeSelectable registers.
template <>
struct EnumNames<Selectable::Transition> {
    static constexpr std::pair<const char*, Selectable::Transition> values[] = {
        {"None", Selectable::Transition::None},
        {"ColorTint", Selectable::Transition::ColorTint},
        {"SpriteSwap", Selectable::Transition::SpriteSwap}};
};

// The names say where the slider starts and ends, so each axis has two entries.
template <>
struct EnumNames<Slider::Direction> {
    static constexpr std::pair<const char*, Slider::Direction> values[] = {{"LeftToRight", Slider::Direction::LeftToRight},
                                                                           {"RightToLeft", Slider::Direction::RightToLeft},
                                                                           {"BottomToTop", Slider::Direction::BottomToTop},
                                                                           {"TopToBottom", Slider::Direction::TopToBottom}};
};

template <>
struct EnumNames<ScrollView::MovementType> {
    static constexpr std::pair<const char*, ScrollView::MovementType> values[] = {
        {"Unrestricted", ScrollView::MovementType::Unrestricted},
        {"Elastic", ScrollView::MovementType::Elastic},
        {"Clamped", ScrollView::MovementType::Clamped}};
};

// Unconstrained makes UiLayout::fit leave the axis at its current size.
template <>
struct EnumNames<ContentSizeFitter::FitMode> {
    static constexpr std::pair<const char*, ContentSizeFitter::FitMode> values[] = {
        {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
        {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
};

// MatchWidthOrHeight is a value of scaleMode; the canvas property matchWidthOrHeight differs from
// it only in the case of the first letter.
template <>
struct EnumNames<Canvas::ScaleMode> {
    static constexpr std::pair<const char*, Canvas::ScaleMode> values[] = {
        {"Expand", Canvas::ScaleMode::Expand},
        {"Shrink", Canvas::ScaleMode::Shrink},
        {"MatchWidthOrHeight", Canvas::ScaleMode::MatchWidthOrHeight}};
};

} // namespace engine
