#pragma once

#include "framework/file_set.h"
#include "framework/paths.h"
#include "platform/printer.h"

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace melodrion {

// The desktop printer: prints through Qt's print support to the default printer, with no
// dialog. A machine without a printer gets each ended document as a PDF file in the
// installation's "Printouts" folder. The person is told where the first time in a run only: a
// multi search that prints page after page would otherwise ask for a click after every page.
//
// The document opens with the first line drawn, so settings made before it apply to it; a page
// break waits until something is drawn on the new page, so that a new page right before the end
// of the document yields no empty sheet.
class QtPrinter : public Printer {
public:
    // `tell` shows the person the path of the first document saved as PDF (UTF-8).
    QtPrinter(PathMap paths, std::function<void(const QString& pdfPath)> tell);
    ~QtPrinter() override;

    void setFont(const std::string& name, double points) override;
    void setForeColor(Rgb color) override;
    void setCurrentY(int twips) override;
    int currentY() const override { return m_y; }
    void setColorMode(bool color) override;
    void newPage() override;
    void endDoc() override;

    // The folder the PDF documents go to when there is no printer.
    QString printoutsFolder() const;

protected:
    void emitLine(const std::string& line) override;

private:
    void begin();
    void finish();
    // Ends the painter and puts a complete PDF in place under its name; a cut one is removed.
    // Returns the ended flag and, on a failure, the system's reason in `error`.
    bool settle(int& error);
    QString pdfPath() const; // of the PDF under way, or empty
    QString newPdfPath() const;
    double dotsPerTwip() const;

    PathMap m_paths;
    std::function<void(const QString&)> m_tell;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<ReplaceBeside> m_pdf; // the PDF under way when there is no printer
    QFont m_font;
    Rgb m_color{0, 0, 0};
    bool m_colorMode = true;
    int m_y = 0;
    bool m_pageWanted = false; // a new page was asked for and nothing drawn on it yet
    bool m_folderTold = false;
};

} // namespace melodrion
