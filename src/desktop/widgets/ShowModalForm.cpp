/*
 * Keeps the owner window as a plain pointer, never deleting it.
 */
#include "desktop/widgets/ShowModalForm.h"

namespace {

QWidget* owner = nullptr;

} // namespace

QWidget* ModalFormOwner() {
    return owner;
}

void SetModalFormOwner(QWidget* form) {
    owner = form;
}
