#include "desktop/app/Unit_Analysis.h"

#include "analysis/Statistics.h"
#include "core/DateTime.h"
#include "core/Settings.h"
#include "core/Unit_Util.h"
#include "core/Workers.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/FlatLook.h"
#include "desktop/widgets/ProgramHelp.h"
#include "run/AnalysisRun.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <ctime>
#include <string_view>

namespace {

// A date or a time as text in a strftime pattern of the user's locale (LocaleFormats).
std::string LocaleText(const std::string& pattern, QDate date, QTime time) {
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_wday = date.dayOfWeek() % 7;
    tm.tm_yday = date.dayOfYear() - 1;
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &tm);
    return std::string(buffer, n);
}

// The picker format that shows a date or time as LocaleText writes it: the strftime
// directives of the locale's formats in Qt's notation, the rest quoted. `fallback` when the
// pattern holds a directive that Qt cannot show.
QString PickerFormat(std::string_view pattern, const char* fallback) {
    const auto directive = [](char c) -> const char* {
        switch (c) {
        case 'd':
            return "dd";
        case 'e':
            return "d";
        case 'm':
            return "MM";
        case 'Y':
            return "yyyy";
        case 'y':
            return "yy";
        case 'b':
        case 'h':
            return "MMM";
        case 'B':
            return "MMMM";
        case 'a':
            return "ddd";
        case 'A':
            return "dddd";
        case 'H':
            return "HH";
        case 'k':
            return "H";
        case 'I':
            return "hh";
        case 'l':
            return "h";
        case 'M':
            return "mm";
        case 'S':
            return "ss";
        case 'p':
            return "AP";
        case 'T':
            return "HH:mm:ss";
        case 'R':
            return "HH:mm";
        case 'F':
            return "yyyy-MM-dd";
        default:
            return nullptr;
        }
    };
    QString format;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            format += QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QLatin1String("''")) +
                      QLatin1Char('\'');
        literal.clear();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            literal += QLatin1Char(pattern[i]);
            continue;
        }
        char c = pattern[++i];
        if ((c == 'E' || c == 'O') && i + 1 < pattern.size())
            c = pattern[++i]; // the alternative forms read as the plain ones
        if (c == '%') {
            literal += QLatin1Char('%');
            continue;
        }
        const char* qt = directive(c);
        if (qt == nullptr)
            return QString::fromLatin1(fallback);
        flushLiteral();
        format += QLatin1String(qt);
    }
    flushLiteral();
    return format;
}

// Wide enough for the text and the picker's buttons.
void FitToText(QAbstractSpinBox* picker, const QString& text) {
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(text) + 48);
}

} // namespace

TAnalysisForm::TAnalysisForm(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
    setObjectName(QStringLiteral("AnalysisForm"));
    setWindowTitle(QStringLiteral("Analysis"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* range = new QWidget;
    mxFlatEditDomainName = new QLineEdit(range);
    mxFlatEditDomainName->setObjectName(QStringLiteral("mxFlatEditDomainName"));
    auto* domainRow = new QFormLayout;
    domainRow->addRow(QStringLiteral("Domain Name"), mxFlatEditDomainName);

    auto* rangeGroup = new QGroupBox(QStringLiteral(" Report Range "), range);
    mxFlatComboBox = new QComboBox(rangeGroup);
    mxFlatComboBox->setObjectName(QStringLiteral("mxFlatComboBox"));
    mxFlatComboBox->addItems({QStringLiteral("All of Log"), QStringLiteral("Specify Day/Time")});
    const QString dateFormat = PickerFormat(LocaleFormats().ShortDate, "yyyy-MM-dd");
    const QString timeFormat = PickerFormat(LocaleFormats().LongTime, "HH:mm:ss");
    const auto makeDate = [&](const char* name, QDate date) {
        auto* picker = new QDateEdit(date, rangeGroup);
        picker->setObjectName(QLatin1String(name));
        picker->setDisplayFormat(dateFormat);
        picker->setCalendarPopup(true);
        FitToText(picker, date.toString(dateFormat));
        return picker;
    };
    const auto makeTime = [&](const char* name, QTime time) {
        auto* picker = new QTimeEdit(time, rangeGroup);
        picker->setObjectName(QLatin1String(name));
        picker->setDisplayFormat(timeFormat);
        FitToText(picker, time.toString(timeFormat));
        return picker;
    };
    mxFlatDateTimePickerBegin = makeDate("mxFlatDateTimePickerBegin", QDate(2002, 1, 1));
    mxFlatDateTimePicker1 = makeTime("mxFlatDateTimePicker1", QTime(0, 0, 0));
    mxFlatDateTimePickerEnd = makeDate("mxFlatDateTimePickerEnd", QDate(2002, 9, 28));
    mxFlatDateTimePicker2 = makeTime("mxFlatDateTimePicker2", QTime(23, 59, 59));
    auto* pickers = new QGridLayout;
    pickers->addWidget(new QLabel(QStringLiteral("From"), rangeGroup), 0, 0);
    pickers->addWidget(mxFlatDateTimePickerBegin, 0, 1);
    pickers->addWidget(new QLabel(QStringLiteral("Time"), rangeGroup), 0, 2);
    pickers->addWidget(mxFlatDateTimePicker1, 0, 3);
    pickers->addWidget(new QLabel(QStringLiteral("To"), rangeGroup), 1, 0);
    pickers->addWidget(mxFlatDateTimePickerEnd, 1, 1);
    pickers->addWidget(new QLabel(QStringLiteral("Time"), rangeGroup), 1, 2);
    pickers->addWidget(mxFlatDateTimePicker2, 1, 3);
    auto* rangeLayout = new QVBoxLayout(rangeGroup);
    rangeLayout->addWidget(mxFlatComboBox);
    rangeLayout->addLayout(pickers);
    auto* rangePage = new QVBoxLayout(range);
    rangePage->addLayout(domainRow);
    rangePage->addWidget(rangeGroup);
    rangePage->addStretch(1);
    PageControl1->addTab(range, QStringLiteral("Range"));

    auto* format = new QWidget;
    auto* formatGroup = new QGroupBox(QStringLiteral(" Report Format "), format);
    mxFlatComboBoxReportFormat = new QComboBox(formatGroup);
    mxFlatComboBoxReportFormat->setObjectName(QStringLiteral("mxFlatComboBoxReportFormat"));
    mxFlatComboBoxReportFormat->addItems(
        {QStringLiteral("HTML Document"), QStringLiteral("Excel CSV Document")});
    auto* formatLayout = new QVBoxLayout(formatGroup);
    formatLayout->addWidget(mxFlatComboBoxReportFormat);
    auto* formatPage = new QVBoxLayout(format);
    formatPage->addWidget(formatGroup);
    formatPage->addStretch(1);
    PageControl1->addTab(format, QStringLiteral("Format"));

    mxFlatButtonOption = AddNamedButton(this, "mxFlatButtonOption", "&Option");
    ButtonAnalysis = AddNamedButton(this, "ButtonAnalysis", "&Analysis");
    ButtonCancel = AddNamedButton(this, "ButtonCancel", "&Cancel");
    ButtonHelp = AddNamedButton(this, "ButtonHelp", "&Help");
    ButtonAnalysis->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mxFlatButtonOption);
    buttons->addStretch(1);
    buttons->addWidget(ButtonAnalysis);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(mxFlatComboBox, &QComboBox::currentIndexChanged, this,
            &TAnalysisForm::mxFlatComboBoxChange);
    connect(mxFlatButtonOption, &QPushButton::clicked, this,
            &TAnalysisForm::mxFlatButtonOptionClick);
    connect(ButtonAnalysis, &QPushButton::clicked, this, &TAnalysisForm::ButtonAnalysisClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TAnalysisForm::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TAnalysisForm::ButtonHelpClick);
    FormCreate();
}

void TAnalysisForm::FormCreate() {
    SwitchFlatLook(this);
    const TSettingsFile settings(SettingsFilePath());
    mxFlatEditDomainName->setText(FromLocal(settings.ReadString(DomainSetting)));
    mxFlatComboBox->setCurrentIndex(0);
    mxFlatComboBoxChange();
    mxFlatComboBoxReportFormat->setCurrentIndex(0);
}

void TAnalysisForm::mxFlatComboBoxChange() {
    const bool specified = mxFlatComboBox->currentIndex() != 0;
    for (QWidget* picker : {static_cast<QWidget*>(mxFlatDateTimePickerBegin),
                            static_cast<QWidget*>(mxFlatDateTimePicker1),
                            static_cast<QWidget*>(mxFlatDateTimePickerEnd),
                            static_cast<QWidget*>(mxFlatDateTimePicker2)})
        picker->setEnabled(specified);
}

void TAnalysisForm::ButtonAnalysisClick() {
    const TSettingsFile settings(SettingsFilePath());
    const std::string domain = mxFlatEditDomainName->text().toLocal8Bit().toStdString();
    settings.WriteString(DomainSetting, domain);
    // The minutes are converted before anything is stored: a text that is no whole number
    // leaves AnalysisInfo as it was and the dialog open. A whole number is read as a log
    // line's bytes field is: decimal digits with an optional sign.
    const std::int32_t sessions = IntegerValue(settings.ReadString(SessionsSetting));
    AnalysisInfo.SessionMinutes = sessions;
    ProgramRun().Budget.SetLimit(MemoryBudgetBytes(settings.ReadInteger(MemoryBudgetSetting)));
    ProgramRun().Threads = WorkerCount(0, settings.ReadInteger(ThreadsSetting));
    ProgramRun().LogFormat = SettingsLogFormat(settings);
    UseExtensionLists(SettingsExtensionLists(settings));
    UseSampleKey([settings] { return SettingsSampleKey(settings); });
    SetTimeZone(AnalysisInfo, settings.ReadString(TimeZoneSetting));
    AnalysisInfo.ReportDir = settings.ReadFolder(ReportFolderSetting);
    // The items are in the order of TReportFormat.
    AnalysisInfo.ReportFormat =
        static_cast<TReportFormat>(mxFlatComboBoxReportFormat->currentIndex());
    AnalysisInfo.DomainName = domain;
    if (mxFlatComboBox->currentIndex() == 0) {
        AnalysisInfo.WholeLog = true;
        AnalysisInfo.Range.reset();
        AnalysisInfo.BeginDate.clear();
        AnalysisInfo.BeginTime.clear();
        AnalysisInfo.EndDate.clear();
        AnalysisInfo.EndTime.clear();
    } else {
        const TLocaleFormats& formats = LocaleFormats();
        AnalysisInfo.WholeLog = false;
        AnalysisInfo.BeginDate =
            LocaleText(formats.ShortDate, mxFlatDateTimePickerBegin->date(), QTime(0, 0));
        AnalysisInfo.BeginTime =
            LocaleText(formats.LongTime, QDate(1899, 12, 30), mxFlatDateTimePicker1->time());
        AnalysisInfo.EndDate =
            LocaleText(formats.ShortDate, mxFlatDateTimePickerEnd->date(), QTime(0, 0));
        AnalysisInfo.EndTime =
            LocaleText(formats.LongTime, QDate(1899, 12, 30), mxFlatDateTimePicker2->time());
        const auto seconds = [](const QDate& date, const QTime& time) {
            return EncodeSeconds({date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                  time.second()})
                .value_or(0);
        };
        AnalysisInfo.Range =
            TTimeRange{seconds(mxFlatDateTimePickerBegin->date(), mxFlatDateTimePicker1->time()),
                       seconds(mxFlatDateTimePickerEnd->date(), mxFlatDateTimePicker2->time())};
    }
    AnalysisInfo.DoAnalysis = true;
    accept();
}

void TAnalysisForm::mxFlatButtonOptionClick() {
    AnalysisInfo.ShowOptions = true;
    AnalysisInfo.DoAnalysis = true;
    accept();
}

void TAnalysisForm::ButtonCancelClick() {
    AnalysisInfo.DoAnalysis = false;
    AnalysisInfo.ShowOptions = false;
    QDialog::reject();
}

void TAnalysisForm::reject() {
    ButtonCancelClick();
}

void TAnalysisForm::ButtonHelpClick() {
    OpenProgramHelpFile();
}
