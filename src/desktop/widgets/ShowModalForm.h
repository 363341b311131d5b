#pragma once
// How every command opens its window: the window is created owned by the main window, runs
// modally (the main window is disabled meanwhile) and is deleted once it has closed, also
// when an exception escapes from it. Windows hand their results over through the shared
// records and the settings file, never through this call.
//
// TForm is a QDialog whose constructor takes the owner: `explicit TForm(QWidget* parent)`.

#include "core/Unit_Util.h"
#include "desktop/widgets/Translations.h"

#include <memory>

class QWidget;

// The owner of the windows that commands open: the main window registers itself while it
// exists; nullptr when there is none.
QWidget* ModalFormOwner();
void SetModalFormOwner(QWidget* owner);

// `prepare` gets the window once it is made, before it is shown. The window shows its
// texts in the language chosen last (LanguageName).
template <class TForm, class TPrepare> void ShowModalForm(TPrepare prepare) {
    FollowLanguage(LanguageName);
    const std::unique_ptr<TForm> form = std::make_unique<TForm>(ModalFormOwner());
    prepare(*form);
    form->exec();
}

template <class TForm> void ShowModalForm() {
    ShowModalForm<TForm>([](TForm&) {});
}
