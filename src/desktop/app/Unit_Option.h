#pragma once
// The Options dialog: the visitor session timeout, the log format ("LogFormat": a name or
// a format string, the program run's format after "&OK"), the country database
// ("GeoIPDatabase": a file that must open as one, empty for the shipped one), the local time
// adjustment, the report folder, and the filters (the hosts left out, one or more a line,
// whether robots are left out and addresses cut), kept in the settings file and, after "&OK",
// in AnalysisInfo. It opens on
// the page OptionPage names. The numbers are typed into spin boxes that take only what a run
// can use (SessionsRange; -8 to 8 hours); "&Cancel", Escape and the close box save nothing.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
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
    QLineEdit* EditGeoIPDatabase;
    QPushButton* ButtonGeoIPDatabase;
    QWidget* Filters;
    QPlainTextEdit* MemoExcludeHosts;
    QCheckBox* CheckIgnoreRobots;
    QCheckBox* CheckAnonymize;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

  public slots:
    void mxFlatButton1Click();
    void ButtonGeoIPDatabaseClick();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonHelpClick();

  private:
    void FormCreate();
};
