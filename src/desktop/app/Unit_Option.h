#pragma once
// The Options dialog: the visitor session timeout, the log format ("LogFormat": a name or
// a format string, the program run's format after "&OK"), the local time adjustment and the
// report folder, kept in the settings file and, after "&OK", in AnalysisInfo. It opens on
// the page OptionPage names. The numbers are typed into spin boxes that take only what a run
// can use (SessionsRange; -8 to 8 hours); "&Cancel", Escape and the close box save nothing.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TFormOption : public QDialog {
    Q_OBJECT

  public:
    explicit TFormOption(QWidget* parent = nullptr);

    QTabWidget* OptionPageControl;
    QWidget* General;
    QWidget* Times;
    QWidget* OutPut;
    QSpinBox* EditVSessions;
    QComboBox* ComboLogFormat;
    QSpinBox* mxFlatSpinEdit1;
    QLineEdit* mxFlatEditSave;
    QPushButton* mxFlatButton1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

  public slots:
    void mxFlatButton1Click();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonHelpClick();

  private:
    void FormCreate();
};
