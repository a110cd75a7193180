// TextLabel3D: a line of text standing in the world that always faces the camera (the floating
// "-123.456K" hit-point losses of the level, a title over a scene). Its size is the height of a
// line in world units (times the node's scale); it is drawn by the BillboardRenderer with the
// transparent effects, sorted by distance. An outline and a drop shadow keep it readable over
// any background; both are on by default.
//
// The bitmap comes from the shared TextRasterizer (cached by text and style) the first time it is
// needed: when the label is drawn, or when bitmap() or worldSize() is asked. Setting the same
// text again costs nothing; colour changes never re-render (the colour tints the white fill).
// Headless, nothing is rendered unless asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/TextRasterizer.h"
#include "engine/scene/Component.h"

namespace engine {

struct Material;

class TextLabel3D : public Component {
public:
    TextLabel3D();
    explicit TextLabel3D(std::string text);
    TextLabel3D(const TextLabel3D& other);
    ~TextLabel3D() override;

    void onEnable() override;
    void onDisable() override;

    const std::string& text() const { return _text; }
    void setText(std::string text);

    // Multiplies the bitmap: the fill shows this colour, a black outline stays black; alpha
    // fades the whole label.
    glm::vec4 color{1.0f};
    // Height of one line in world units.
    float size() const { return _size; }
    void setSize(float worldUnits) { _size = worldUnits > 0.0f ? worldUnits : _size; }
    // The point of the text that sits on the node: (0, 0) its bottom-left, (0.5, 0.5) its centre.
    glm::vec2 pivot{0.5f, 0.5f};
    // Off: drawn over everything, after the depth-tested effects.
    bool depthTest = true;

    // Font, resolution, outline and shadow. The default: bold sans-serif at 64 pixels with a
    // 4-pixel black outline and a soft shadow down and to the right.
    const LabelStyle& style() const { return _style; }
    void setStyle(const LabelStyle& style);

    // The text's bitmap (rendered now if needed); nullptr for an empty text or without a font.
    std::shared_ptr<const TextBitmap> bitmap();
    // Width and height of the drawn quad in world units (node scale included); zero when empty.
    glm::vec2 worldSize();

    // A material holding the bitmap, for the renderer's texture cache; nullptr when empty.
    std::shared_ptr<const Material> material();

    // Every label enabled on an active node, in no particular order (what SceneDrawBinding submits).
    static const std::vector<TextLabel3D*>& active();

    static LabelStyle defaultStyle();

private:
    std::string _text;
    float _size = 1.0f;
    LabelStyle _style = defaultStyle();
    // The bitmap of _text in _style, once asked for; reset when either changes.
    std::shared_ptr<const TextBitmap> _bitmap;
    bool _bitmapValid = false;
    std::shared_ptr<Material> _material;
    int _slot = -1;
};

} // namespace engine
