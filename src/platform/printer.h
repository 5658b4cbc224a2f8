#pragma once

#include "desktop_values.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace melodrion {

// One item of a PrintItems call.
struct PrintItem {
    enum class Kind { Text, Number, Tab };
    Kind kind = Kind::Text;
    std::string text;     // Text: Windows-1253
    std::int64_t number = 0; // Number: printed with the sign position before it and a blank after
    int column = 0;       // Tab: 1-based column

    static PrintItem Text(std::string t) { return {Kind::Text, std::move(t), 0, 0}; }
    static PrintItem Number(std::int64_t n) { return {Kind::Number, {}, n, 0}; }
    static PrintItem TabTo(int column) { return {Kind::Tab, {}, 0, column}; }
};

// A surface that prints text line by line in character columns: the printer and the multi
// window's drawing area. The column arithmetic lives here once; the front ends only place
// finished lines.
class TextSurface {
public:
    virtual ~TextSurface() = default;

    // Prints the items; unless keepLineOpen, the line ends after the last item.
    // A TabTo to a column the line is already past continues at that column of the next line.
    void printItems(const std::vector<PrintItem>& items, bool keepLineOpen = false);
    // An empty line (ends the open line, if any, first... as a bare Print does).
    void printEmptyLine() { printItems({}); }
    // As printItems with the one text item, without making the item.
    void printText(std::string_view text);

    virtual void setFont(const std::string& name, double points) = 0;
    virtual void setForeColor(Rgb color) = 0;
    // Vertical position of the next line, in twips from the top of the page or area.
    virtual void setCurrentY(int twips) = 0;
    virtual int currentY() const = 0;

protected:
    // One finished line (Windows-1253, unclipped); the implementation draws it at the current
    // position and moves down one line.
    virtual void emitLine(const std::string& line) = 0;
    // The line in progress, as far as it goes, for the implementations that flush on new page.
    const std::string& openLine() const { return m_line; }
    bool lineOpen() const { return m_open; }

private:
    void appendText(std::string_view text);

    std::string m_line;
    bool m_open = false;
};

class Printer : public TextSurface {
public:
    virtual void setColorMode(bool color) = 0;
    // A new page. A new page directly before endDoc yields no empty sheet.
    virtual void newPage() = 0;
    // Ends the document and sends it to the printer.
    virtual void endDoc() = 0;
};

} // namespace melodrion
