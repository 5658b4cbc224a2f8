/*
 * Builds the splash window's look in code and hands over to the record window on a timer. The
 * constructor declares the labels and the timer and binds its handler, onLoad starts the timer and
 * shows the window, and tick makes the exchange.
 */
#include "frm_splash.h"

#include "framework/application.h"
#include "record_window/frm_istoriki_names.h"
#include "record_window/splash/frm_splash_names.h"

namespace melodrion {

FrmSplash::FrmSplash(Application& app) : Form(app, splash_window::Window)
{
    setBackColor({255, 255, 128});
    setBorderStyle(true, false, false, false);
    setSize(5685, 2730);
    setBackgroundPicture("splash.jpg");

    Control title;
    title.name = splash_window::TitleLabel;
    title.kind = ControlKind::Label;
    title.caption = "MELODRION";
    title.rect = {600, 360, 4485, 615};
    title.font = {"Times New Roman", 24, true, true};
    title.transparent = true;
    addControl(std::move(title));
    Control subtitle;
    subtitle.name = splash_window::SubtitleLabel;
    subtitle.kind = ControlKind::Label;
    subtitle.caption = "My Music Collection";
    subtitle.rect = {600, 1140, 4485, 375};
    subtitle.font = {"Arial", 13.5, true, false};
    subtitle.transparent = true;
    addControl(std::move(subtitle));
    Control version = subtitle;
    version.name = splash_window::VersionLabel;
    version.caption = "v. 5.0 x64";
    version.rect = {600, 1620, 4485, 375};
    addControl(std::move(version));

    addTimer({splash_window::CloseTimer, 1000, false});
    // The handler is bound before onLoad enables the timer, so the first tick already finds it.
    onTimer(splash_window::CloseTimer, [this] { tick(); });
}

void FrmSplash::onLoad()
{
    setTimerEnabled(splash_window::CloseTimer, true);
    app().show(*this);
}

// The record window is loaded and shown before the splash is unloaded, so one of the two is on
// screen throughout. The unload stays last because nothing here may use this form after it.
void FrmSplash::tick()
{
    Form& record = app().form(record_window::Window);
    app().load(record);
    app().show(record);
    app().unload(*this);
}

} // namespace melodrion
