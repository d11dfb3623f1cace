#pragma once
// What every module window is given: the connections, the boxes, the session, fonts and pictures.
#include "store/db.h"
#include "store/session.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/pictures.h"

namespace ui {

struct AppContext {
    store::Db& db;
    Dialogs& dialogs;
    store::Session session;
    ScreenFonts fonts;
    Pictures pictures;
};

} // namespace ui
