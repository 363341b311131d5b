#pragma once
// The Analysis dialog: the domain name, the report range and the report format of the run,
// and the way to the Options dialog. It leaves its outcome in AnalysisInfo (DoAnalysis,
// ShowOptions and, after "&Analysis", the settings of the run) for the Start command.
//
// The range starts at the first and the last date of the listed logs; "&Option" keeps the
// range chosen for the showing after the Options dialog.
//
// The close box counts as "&Cancel": the command reads the two flags as the outcome of this
// showing, so a dialog closed without a button must not leave the flags of an earlier one.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

class TAnalysisForm : public QDialog {
    Q_OBJECT

  public:
    explicit TAnalysisForm(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QLineEdit* mxFlatEditDomainName;
    QComboBox* mxFlatComboBox;
    QDateEdit* mxFlatDateTimePickerBegin;
    QTimeEdit* mxFlatDateTimePicker1;
    QDateEdit* mxFlatDateTimePickerEnd;
    QTimeEdit* mxFlatDateTimePicker2;
    QComboBox* mxFlatComboBoxReportFormat;
    QPushButton* mxFlatButtonOption;
    QPushButton* ButtonAnalysis;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

  public slots:
    void mxFlatComboBoxChange();
    void mxFlatButtonOptionClick();
    void ButtonAnalysisClick();
    void ButtonCancelClick();
    void ButtonHelpClick();
    void reject() override;

  private:
    void FormCreate();
};
