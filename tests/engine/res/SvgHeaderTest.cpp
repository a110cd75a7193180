// The root attributes of an SVG, read by a scan of the text: any attribute length, sizes checked
// against the limits before anything converts them to whole pixels.
#include "engine/res/SvgHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/res/ResourceLimits.h"

namespace {

using engine::SvgHeader;

// Feeds SVG text to SvgHeader::read and checks what comes back: raw attribute strings from value,
// a pixel size from size, and lists of floats from the static numbersIn. A missing or cut-off root
// element already fails in read, while a root that can be read but yields no usable size fails
// only when size is called. The tests share no state, since each builds its own text.
TEST(SvgHeaderTest, ReadsTheRootAttributesWhateverTheirLength) {
    const std::string longPath(50000, 'M');
    // The comment holds a tag that merely begins with svg, and viewBox comes after the
    // 50000-character value, so it is found only if the scan gets past both.
    const SvgHeader header = SvgHeader::read(
        "<?xml version=\"1.0\"?>\n<!-- <svgx> is not it -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
        "  width='120px' height=\"80\" data-note=\"" +
        longPath +
        "\" checked viewBox = \"0 0 12 8\">"
        "<path d=\"" +
        longPath + "\"/></svg>");
    EXPECT_EQ(header.value("width"), "120px");
    EXPECT_EQ(header.value("height"), "80");
    EXPECT_EQ(header.value("viewBox"), "0 0 12 8");
    EXPECT_EQ(header.value("data-note").size(), 50000u);
    EXPECT_EQ(header.value("d"), "") << "attributes of inner elements are not the root's";
    EXPECT_EQ(header.size(), glm::vec2(120, 80));
}

TEST(SvgHeaderTest, TheSizeComesFromWidthAndHeightOrTheViewBoxWithinTheLimit) {
    struct Case {
        const char* attributes;
        glm::vec2 size; // (0, 0): refused
    };
    // 4096 and 4097 sit on either side of the limit. A width of 0 counts as absent, so the second
    // case takes 10 by 20 from its viewBox.
    const Case cases[] = {
        {R"(width="64" height="32")", {64, 32}}, {R"(width="0" height="32" viewBox="0 0 10 20")", {10, 20}},
        {R"(viewBox="0,0,10,20")", {10, 20}},    {R"(width="4096" height="1")", {4096, 1}},
        {R"(width="4097" height="1")", {0, 0}},  {R"(width="1e30" height="10")", {0, 0}},
        {R"(width="1e40" height="10")", {0, 0}}, // too large for a float
        {R"(width="nan" height="10")", {0, 0}},  {R"(width="10" height="-inf")", {0, 0}},
        {R"(viewBox="0 0 0 5")", {0, 0}},        {R"(width="10")", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const SvgHeader header = SvgHeader::read(std::string("<svg ") + c.attributes + "/>");
        if (c.size.x > 0) {
            EXPECT_EQ(header.size(), c.size);
        } else {
            // The read above stays outside this check: the element itself is accepted, and only
            // asking for its size throws.
            EXPECT_THROW(header.size(), std::runtime_error);
        }
    }
}

TEST(SvgHeaderTest, ABrokenRootElementIsRefused) {
    EXPECT_THROW(SvgHeader::read("<html></html>"), std::runtime_error);
    EXPECT_THROW(SvgHeader::read("<svg width=\"10\""), std::runtime_error);
    EXPECT_THROW(SvgHeader::read("<svg width=\"10"), std::runtime_error);
}

TEST(SvgHeaderTest, NumbersAreReadUpToTheFirstThingThatIsNotOne) {
    EXPECT_EQ(SvgHeader::numbersIn("20 30,20  30"), (std::vector<float>{20, 30, 20, 30}));
    // A unit attached to a number is skipped and reading goes on, whereas a separate word, as in
    // the next case, ends the list.
    EXPECT_EQ(SvgHeader::numbersIn("12px 4.5em +3"), (std::vector<float>{12, 4.5f, 3}));
    EXPECT_EQ(SvgHeader::numbersIn("1 two 3"), (std::vector<float>{1}));
    // Values out of range keep their place in the list as infinity or zero, so later numbers do
    // not shift.
    const auto huge = SvgHeader::numbersIn("1e40 -1e40 1e-60");
    ASSERT_EQ(huge.size(), 3u);
    EXPECT_TRUE(std::isinf(huge[0]) && huge[0] > 0);
    EXPECT_TRUE(std::isinf(huge[1]) && huge[1] < 0);
    EXPECT_EQ(huge[2], 0.0f);
}

} // namespace
