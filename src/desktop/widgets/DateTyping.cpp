/*
 * Filters the key presses of a date box so that typed separators agree with the box's own section
 * jumps. Each digit is delivered by the filter itself, which compares the section before and after
 * and keeps the result in moved_ for the next key.
 */
#include "desktop/widgets/DateTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TDateTyping : public QObject {
  public:
    explicit TDateTyping(QDateTimeEdit* box) : QObject(box), box_(box) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_ || event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const bool digit = text.size() == 1 && text[0].isDigit();
        const bool separator = text.size() == 1 && !digit && text[0].isPrint();
        // With year first, "2015" moves the box to the month, so the "-" typed next is swallowed
        // once.
        if (separator && moved_) {
            moved_ = false;
            return true;
        }
        moved_ = false;
        if (!digit)
            return false;
        const QLineEdit* line = box_->findChild<QLineEdit*>();
        if (line != nullptr && !line->text().isEmpty() && line->selectedText() == line->text())
            box_->setSelectedSection(box_->sectionAt(0));
        const int before = box_->currentSectionIndex();
        // Calling event() directly bypasses the filters, so this does not recurse; returning true
        // prevents a second delivery.
        box_->event(event);
        moved_ = box_->currentSectionIndex() != before;
        return true;
    }

  private:
    QDateTimeEdit* box_;
    bool moved_ = false; // the last digit filled its section, and the box moved on
};

} // namespace

void TypeDatesAsWritten(QDateTimeEdit* box) {
    box->installEventFilter(new TDateTyping(box));
}
