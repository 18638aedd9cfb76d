#pragma once

#include <memory>
#include <string>

#include "app/query/keyword_list_access.h"
#include "app/query/query_run_controller.h"
#include "directui/controls/button.h"
#include "directui/controls/label.h"
#include "directui/controls/list_view.h"
#include "directui/controls/panel.h"
#include "directui/controls/picture.h"
#include "directui/controls/popup_menu.h"
#include "directui/core/host/host.h"
#include "platform/os/desktop.h"

namespace app {

// The window system the program runs on, set by start-up before anything touches a window.
// The program has exactly one, as it has one user-interface thread.
extern platform::os::Desktop* ProgramDesktop;

// The program's one top-level window; none until start-up creates it.
extern platform::os::Window MainWindow;

// The deciphered branding text and the title cut out of it (the window's "created" handler
// fills them).
extern std::string BrandingText;
extern std::string BrandTitle;

// The framework objects of the main window's layout. CreateGlobals makes them, in this order,
// before the window exists; they live until the process ends.
extern std::unique_ptr<directui::Host> MainHost;
extern std::unique_ptr<directui::Panel> BackPanel;
extern std::unique_ptr<directui::Label> TitleLabel;
extern std::unique_ptr<directui::Picture> IconPicture;
extern std::unique_ptr<directui::ListView> KeywordList;
extern std::unique_ptr<directui::Button> ImportButton;
extern std::unique_ptr<directui::Button> StartButton;
extern std::unique_ptr<directui::Button> StopButton;
extern std::unique_ptr<directui::Button> ExportButton;
extern std::unique_ptr<directui::PopupMenu> WindowMenu;

// The query run behind the start and stop buttons, working on KeywordList and StartButton
// through KeywordAccess. The window's "created" handler makes it; it goes first.
extern KeywordListAccess KeywordAccess;
extern std::unique_ptr<QueryRunController> QueryRuns;

// Constructs the application's global objects in their default state; touches no window.
void CreateGlobals();

// Stops a query run and waits for its workers, closes the run journal, frees BrandingText and
// BrandTitle, then the global objects in the order they were made. The module's exit routine: it
// runs on a normal exit, never after a close request.
void ReleaseGlobals();

}  // namespace app
