// Palette: the colour classes the pixel tests share, defined once so that "golden" means the same
// pixels in every test. Each takes any pixel with r, g and b from 0 to 255 (FrameCapture's Rgb or
// pixel_check's). The bounds leave room for antialiased edges and the light's shading; a test
// that needs a colour of its own says so beside its check.
#pragma once

namespace palette {

// The gold of coins, keys, counters, digits and title bars.
template <class P>
bool golden(const P& p) {
    return p.r > 200 && p.g > 140 && p.b < 120;
}

// The green of the advertisement and confirm buttons.
template <class P>
bool green(const P& p) {
    return p.g > p.r + 40 && p.g > p.b + 40;
}

// The orange of titles and ribbons.
template <class P>
bool orange(const P& p) {
    return p.r > 200 && p.g > 90 && p.g < 200 && p.b < 80;
}

} // namespace palette
