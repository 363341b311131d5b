#pragma once
// What the program's dialogs share: a fixed frame whose only title-bar button is the close
// box, and push buttons named as the rest of the program knows them.

#include <Qt>

class QPushButton;
class QWidget;

inline constexpr Qt::WindowFlags CloseBoxDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A push button of `owner` with the object name `name` and the caption `caption`, translated
// in the context "TDialogButtons" (mark a caption with QT_TRANSLATE_NOOP("TDialogButtons", ...)).
QPushButton* AddNamedButton(QWidget* owner, const char* name, const char* caption);
