#pragma once
// The tip-of-the-day dialog: one tip picked at random from its list, "&Next" for another
// one, and the start-up state that its check box shows and edits.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

class TTipDialog : public QDialog {
    Q_OBJECT

  public:
    explicit TTipDialog(QWidget* parent = nullptr);

    // The text shown when the list is empty.
    static const char* const EmptyListText;

    void SetTips(const QStringList& tips) { tips_ = tips; }
    const QStringList& Tips() const { return tips_; }

    bool ShowAtStartup() const;
    void SetShowAtStartup(bool show);

    // Shows a random tip and runs the dialog modally until it is closed.
    void Execute();

    QLabel* TipText;
    QCheckBox* ShowTipsCheck;
    QPushButton* NextButton;
    QPushButton* CloseButton;

  private slots:
    void ShowRandomTip();

  private:
    QStringList tips_;
};
