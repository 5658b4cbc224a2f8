/*
 * Checks how TextSurface lays out print items as lines: number spacing, tab columns, lines held
 * open and line breaks inside a text. A small surface collects the finished lines in a vector, and
 * the tests compare that with the expected text.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>

using namespace melodrion;

namespace {

// Keeps finished lines only; fonts, colours and positions are ignored, as the layout is counted in
// characters.
class Lines : public TextSurface {
public:
    std::vector<std::string> lines;
    void setFont(const std::string&, double) override {}
    void setForeColor(Rgb) override {}
    void setCurrentY(int) override {}
    int currentY() const override { return 0; }

protected:
    void emitLine(const std::string& l) override { lines.push_back(l); }
};

} // namespace

TEST(TextSurface, NumbersTabsAndOpenLines)
{
    Lines s;
    // Columns count from 1: after the four characters of "CD 1", five blanks bring the next text
    // to column 10. A number takes a blank in place of a plus sign and one blank after it.
    s.printItems({PrintItem::Text("CD 1"), PrintItem::TabTo(10), PrintItem::Text("Opus # = "), PrintItem::Number(27)});
    // The true holds the line open, so "def" joins "abc" and no line is emitted yet.
    s.printItems({PrintItem::Text("abc")}, true);
    s.printItems({PrintItem::Text("def"), PrintItem::TabTo(2), PrintItem::Text("x")});
    s.printItems({PrintItem::Number(-4)});
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[0], "CD 1     Opus # =  27 ");
    EXPECT_EQ(s.lines[1], "abcdef");  // already past column 2: the tab goes to the next line
    EXPECT_EQ(s.lines[2], " x");
    EXPECT_EQ(s.lines[3], "-4 ");
}

TEST(TextSurface, ALineBreakInATextEndsThePrintedLineAndZeroBytesPrintAsBlanks)
{
    Lines s;
    // The column starts afresh after the break: "Taverner" fills eight, and three blanks lead to
    // column 12.
    s.printItems({PrintItem::Text("Kirkby\r\nTaverner"), PrintItem::TabTo(12), PrintItem::Text(std::string("x\0\0y", 4))});
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0], "Kirkby");
    EXPECT_EQ(s.lines[1], "Taverner   x  y");
}

// Only CR LF breaks a line: a lone CR or LF stays in the text, wherever it stands; printText
// prints as a one-item printItems does.
TEST(TextSurface, OnlyCrLfBreaksALineAndPrintTextPrintsAsOneItem)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\rb", {"a\rb"}},
        {"a\r", {"a\r"}},
        {"\r\n", {"", ""}},
        {"a\r\r\nb", {"a\r", "b"}},
        {"a\nb\r\n", {"a\nb", ""}},
        {"one\r\ntwo\r\nthree", {"one", "two", "three"}},
        {std::string("\0a\r\nb\0", 6), {" a", "b "}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        // New surfaces for each case, so no lines carry over from the one before.
        Lines items, text;
        items.printItems({PrintItem::Text(c.text)});
        text.printText(c.text);
        EXPECT_EQ(items.lines, c.lines);
        EXPECT_EQ(text.lines, c.lines);
    }
}
