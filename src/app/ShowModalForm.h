#pragma once
// How every command opens its window: the window is created owned by the main window, runs
// modally (the main window is disabled meanwhile) and is deleted once it has closed, also
// when an exception escapes from it. Windows hand their results over through the shared
// records and the settings file, never through this call.
//
// TForm is a QDialog whose constructor takes the owner: `explicit TForm(QWidget* parent)`.

#include "app/main.h"

#include <memory>

template <class TForm> void ShowModalForm() {
    const std::unique_ptr<TForm> form = std::make_unique<TForm>(FormMain);
    form->exec();
}
