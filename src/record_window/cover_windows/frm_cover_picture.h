#pragma once

#include "framework/form.h"

#include <string>

namespace melodrion {

constexpr const char* CoverWindowCaption = "Melodrion 5.0x64 - My Music Collection";

// An enlarged cover: frmCoverImage (the front) and frmBackImage (the back) are two objects of
// this window. A picture wider than tall goes into the wide box Image1, any other into the tall
// box Image2; the COPY button beside the box in use copies it to the clipboard.
class FrmCoverPicture : public Form {
public:
    FrmCoverPicture(Application& app, std::string name);

    // Clears both boxes.
    void clearPictures();
    // Loads a picture file (host path) into the box that fits it and shows only that box's COPY
    // button. A failure (missing file, damaged picture) reaches the caller.
    void place(const std::string& hostPath);
    // Hides both COPY buttons.
    void hideCopyButtons();

protected:
    bool keyDown(const KeyChord& chord) override; // Esc closes it
};

// Loads a picture file (host path) into an image box. A file whose picture data stops before the
// picture's end (a cut or half-written file) is refused as a damaged picture, so that no box
// shows a half-drawn cover or icon. A failure reaches the caller.
void loadWholePicture(Form& form, const std::string& imageBox, const std::string& hostPath);

// Copies the picture of an image box to the clipboard and says so. A box holding no picture
// copies nothing.
void copyCoverPicture(Form& form, const std::string& imageBox);

} // namespace melodrion
