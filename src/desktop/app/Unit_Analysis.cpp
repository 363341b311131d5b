/*
 * Lets the user choose the domain, the date range and the report format, and turns them into the
 * settings of the coming run. Construction fills the controls from the settings file and either
 * the range kept from the previous showing or the dates found in the listed logs. Accepting copies
 * the stored settings and the choices into AnalysisInfo and the program's run. The form starts no
 * analysis: its buttons leave DoAnalysis and ShowOptions behind, and RunAnalysisCommand acts on
 * them once the form has closed.
 */
#include "desktop/app/Unit_Analysis.h"

#include "analysis/Countries.h"
#include "analysis/LogSpan.h"
#include "analysis/Statistics.h"
#include "core/DateTime.h"
#include "core/Settings.h"
#include "core/Unit_Util.h"
#include "core/Workers.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/DateTyping.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/EngineTexts.h"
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
#include <QShortcut>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// A date or a time as text in a strftime pattern of the user's locale (LocaleFormats).
std::string LocaleText(const std::string& pattern, QDate date, QTime time) {
    // The C structure counts years from 1900 and months and days of the year from 0, and its week
    // starts with Sunday as 0, where Qt has 7. Thursday, 28 December 2000 becomes year 100, month
    // 11, weekday 4 and day 362.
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
    // A result that does not fit the buffer gives a length of 0 and leaves the buffer's content
    // undefined; building the string from the length then yields an empty text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &tm);
    return std::string(buffer, n);
}

// The picker format that shows a date or time as LocaleText writes it: the strftime
// directives of the locale's formats in Qt's notation, the rest quoted. `fallback` when the
// pattern holds a directive that Qt cannot show.
QString PickerFormat(std::string_view pattern, const char* fallback) {
    // Maps one directive to Qt's notation. Composite ones such as %T expand to their whole format,
    // and nullptr means that Qt has no counterpart here.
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
            // Qt shows this on the 12-hour clock only if the format also holds AP; otherwise it
            // counts to 23.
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
    // Literal characters are gathered and written out quoted before the next field, since Qt would
    // take bare letters among them for fields. The pattern %d.%m.%Y becomes dd'.'MM'.'yyyy.
    QString format;
    QString literal;
    const auto flushLiteral = [&] {
        // An empty literal must add nothing, because two quotes in a row mean a quote character to
        // Qt. Quotes inside the text are doubled for the same reason.
        if (!literal.isEmpty())
            format += QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QLatin1String("''")) +
                      QLatin1Char('\'');
        literal.clear();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end starts no directive and is kept as text.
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
        // One unknown directive gives up the whole pattern, because a picker lacking a field would
        // mislead more than the plain fallback.
        if (qt == nullptr)
            return QString::fromLatin1(fallback);
        flushLiteral();
        format += QLatin1String(qt);
    }
    // Text after the last field is still waiting in the literal.
    flushLiteral();
    return format;
}

// The range chosen when "&Option" was pressed, for the showing that follows the Options
// dialog.
struct TKeptRange {
    int Choice;
    QDate Begin;
    QTime BeginTime;
    QDate End;
    QTime EndTime;
};
std::optional<TKeptRange>& KeptRange() {
    // Static, so that the range outlives the form that stores it and reaches the next one
    // constructed.
    static std::optional<TKeptRange> kept;
    return kept;
}

QDate DateOfSeconds(std::int64_t seconds) {
    const TDateTimeParts parts = DecodeDateTime(SecondsToDateTime(seconds));
    return QDate(parts.Year, parts.Month, parts.Day);
}

// The first and the last date of the listed logs, their times shifted as the run shifts
// them; today for both when no log tells.
std::pair<QDate, QDate> ListedLogDates(const TSettingsFile& settings) {
    // A scratch structure, wanted only for the shift that SetTimeZone works out; AnalysisInfo
    // stays untouched until the user accepts. An unreadable time zone is passed over silently
    // here, as ButtonAnalysisClick reports it.
    TAnalysisStruct zone;
    SetTimeZone(
        zone, settings.ReadWholeNumber(TimeZoneSetting, TimeZoneRange, [](const std::string&) {}));
    // Grows to cover the logs that yield a span; the others are skipped. Spans of 1 to 5 March and
    // 3 to 9 March give 1 to 9 March.
    std::optional<TLogSpan> listed;
    for (const TLogRow& row : ProgramRun().Files().Rows()) {
        const std::optional<TLogSpan> span = ReadLogSpan(row.Path, zone.TimeShiftSeconds);
        if (!span)
            continue;
        if (!listed)
            listed = span;
        listed->First = std::min(listed->First, span->First);
        listed->Last = std::max(listed->Last, span->Last);
    }
    if (!listed)
        return {QDate::currentDate(), QDate::currentDate()};
    return {DateOfSeconds(listed->First), DateOfSeconds(listed->Last)};
}

// Wide enough for the text and the picker's buttons.
void FitToText(QAbstractSpinBox* picker, const QString& text) {
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(text) + 48);
}

} // namespace

TAnalysisForm::TAnalysisForm(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
    setObjectName(QStringLiteral("AnalysisForm"));
    setWindowTitle(tr("Analysis"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* range = new QWidget;
    mxFlatEditDomainName = new QLineEdit(range);
    mxFlatEditDomainName->setObjectName(QStringLiteral("mxFlatEditDomainName"));
    auto* domainRow = new QFormLayout;
    domainRow->addRow(tr("Domain Name"), mxFlatEditDomainName);

    auto* rangeGroup = new QGroupBox(tr(" Report Range "), range);
    mxFlatComboBox = new QComboBox(rangeGroup);
    mxFlatComboBox->setObjectName(QStringLiteral("mxFlatComboBox"));
    mxFlatComboBox->addItems({tr("All of Log"), tr("Specify Day/Time")});
    // The pickers use the same locale patterns that ButtonAnalysisClick passes to LocaleText, so
    // the range reads alike in the form and in later messages.
    const QString dateFormat = PickerFormat(LocaleFormats().ShortDate, "yyyy-MM-dd");
    const QString timeFormat = PickerFormat(LocaleFormats().LongTime, "HH:mm:ss");
    const auto makeDate = [&](const char* name, QDate date) {
        auto* picker = new QDateEdit(date, rangeGroup);
        picker->setObjectName(QLatin1String(name));
        picker->setDisplayFormat(dateFormat);
        picker->setCalendarPopup(true);
        TypeDatesAsWritten(picker);
        FitToText(picker, date.toString(dateFormat));
        return picker;
    };
    const auto makeTime = [&](const char* name, QTime time) {
        auto* picker = new QTimeEdit(time, rangeGroup);
        picker->setObjectName(QLatin1String(name));
        picker->setDisplayFormat(timeFormat);
        TypeDatesAsWritten(picker);
        FitToText(picker, time.toString(timeFormat));
        return picker;
    };
    // Sized for a wide date; FormCreate sets the dates from the listed logs.
    const QDate wide(2000, 12, 28);
    mxFlatDateTimePickerBegin = makeDate("mxFlatDateTimePickerBegin", wide);
    mxFlatDateTimePicker1 = makeTime("mxFlatDateTimePicker1", QTime(0, 0, 0));
    mxFlatDateTimePickerEnd = makeDate("mxFlatDateTimePickerEnd", wide);
    // The two times cover whole days from the first second to the last. FormCreate leaves them so
    // unless it restores a kept range.
    mxFlatDateTimePicker2 = makeTime("mxFlatDateTimePicker2", QTime(23, 59, 59));
    auto* pickers = new QGridLayout;
    pickers->addWidget(new QLabel(tr("From"), rangeGroup), 0, 0);
    pickers->addWidget(mxFlatDateTimePickerBegin, 0, 1);
    pickers->addWidget(new QLabel(tr("Time"), rangeGroup), 0, 2);
    pickers->addWidget(mxFlatDateTimePicker1, 0, 3);
    pickers->addWidget(new QLabel(tr("To"), rangeGroup), 1, 0);
    pickers->addWidget(mxFlatDateTimePickerEnd, 1, 1);
    pickers->addWidget(new QLabel(tr("Time"), rangeGroup), 1, 2);
    pickers->addWidget(mxFlatDateTimePicker2, 1, 3);
    auto* rangeLayout = new QVBoxLayout(rangeGroup);
    rangeLayout->addWidget(mxFlatComboBox);
    rangeLayout->addLayout(pickers);
    auto* rangePage = new QVBoxLayout(range);
    rangePage->addLayout(domainRow);
    rangePage->addWidget(rangeGroup);
    rangePage->addStretch(1);
    PageControl1->addTab(range, tr("Range"));

    auto* format = new QWidget;
    auto* formatGroup = new QGroupBox(tr(" Report Format "), format);
    mxFlatComboBoxReportFormat = new QComboBox(formatGroup);
    mxFlatComboBoxReportFormat->setObjectName(QStringLiteral("mxFlatComboBoxReportFormat"));
    mxFlatComboBoxReportFormat->addItems({tr("HTML Document"), tr("Excel CSV Document")});
    auto* formatLayout = new QVBoxLayout(formatGroup);
    formatLayout->addWidget(mxFlatComboBoxReportFormat);
    auto* formatPage = new QVBoxLayout(format);
    formatPage->addWidget(formatGroup);
    formatPage->addStretch(1);
    PageControl1->addTab(format, tr("Format"));

    mxFlatButtonOption =
        AddNamedButton(this, "mxFlatButtonOption", QT_TRANSLATE_NOOP("TDialogButtons", "&Option"));
    ButtonAnalysis =
        AddNamedButton(this, "ButtonAnalysis", QT_TRANSLATE_NOOP("TDialogButtons", "&Analysis"));
    ButtonCancel =
        AddNamedButton(this, "ButtonCancel", QT_TRANSLATE_NOOP("TDialogButtons", "&Cancel"));
    ButtonHelp = AddNamedButton(this, "ButtonHelp", QT_TRANSLATE_NOOP("TDialogButtons", "&Help"));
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
    // The dialog keeps the size its layout asks for and cannot be resized, so the pickers need
    // their full width from the start.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the items are added, so filling the box does not call the slot before the
    // form is complete.
    connect(mxFlatComboBox, &QComboBox::currentIndexChanged, this,
            &TAnalysisForm::mxFlatComboBoxChange);
    connect(mxFlatButtonOption, &QPushButton::clicked, this,
            &TAnalysisForm::mxFlatButtonOptionClick);
    connect(ButtonAnalysis, &QPushButton::clicked, this, &TAnalysisForm::ButtonAnalysisClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TAnalysisForm::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TAnalysisForm::ButtonHelpClick);
    // F1 opens the same page as "&Help".
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &TAnalysisForm::ButtonHelpClick);
    FormCreate();
}

void TAnalysisForm::FormCreate() {
    SwitchFlatLook(this);
    const TSettingsFile settings(SettingsFilePath());
    mxFlatEditDomainName->setText(FromLocal(settings.ReadString(DomainSetting)));
    // Taking the kept range also empties it, so it is restored once and a later showing starts
    // from the logs' dates again.
    if (const std::optional<TKeptRange> kept = std::exchange(KeptRange(), std::nullopt)) {
        mxFlatComboBox->setCurrentIndex(kept->Choice);
        mxFlatDateTimePickerBegin->setDate(kept->Begin);
        mxFlatDateTimePicker1->setTime(kept->BeginTime);
        mxFlatDateTimePickerEnd->setDate(kept->End);
        mxFlatDateTimePicker2->setTime(kept->EndTime);
    } else {
        const auto [first, last] = ListedLogDates(settings);
        mxFlatComboBox->setCurrentIndex(0);
        mxFlatDateTimePickerBegin->setDate(first);
        mxFlatDateTimePickerEnd->setDate(last);
    }
    // Called directly because setting the index the box already has emits no signal, and the
    // pickers would stay enabled for the whole log.
    mxFlatComboBoxChange();
    mxFlatComboBoxReportFormat->setCurrentIndex(0);
    mxFlatEditDomainName->setFocus();
}

void TAnalysisForm::mxFlatComboBoxChange() {
    // Item 0 is the whole log, for which the pickers have no effect.
    const bool specified = mxFlatComboBox->currentIndex() != 0;
    for (QWidget* picker : {static_cast<QWidget*>(mxFlatDateTimePickerBegin),
                            static_cast<QWidget*>(mxFlatDateTimePicker1),
                            static_cast<QWidget*>(mxFlatDateTimePickerEnd),
                            static_cast<QWidget*>(mxFlatDateTimePicker2)})
        picker->setEnabled(specified);
}

// Gathers everything the run needs before the form closes. The settings are read from the file at
// this point, so changes made in the Options dialog take effect.
void TAnalysisForm::ButtonAnalysisClick() {
    const TSettingsFile settings(SettingsFilePath());
    const std::string domain = mxFlatEditDomainName->text().toLocal8Bit().toStdString();
    settings.WriteString(DomainSetting, domain);
    // A stored number or log format that cannot be read counts as its default, and the user
    // is told which key of which file to mend.
    const auto tell = [](const std::string& message) {
        ShowWarningBox(TranslatedMessage(message));
    };
    // Reads a whole number within its range and reports an unreadable one through tell.
    const auto number = [&settings, &tell](const TTextSetting& setting, TNumberRange range) {
        return settings.ReadWholeNumber(setting, range, tell);
    };
    AnalysisInfo.SessionMinutes = IntegerValue(number(SessionsSetting, SessionsRange));
    ProgramRun().Budget.SetLimit(MemoryBudgetBytes(settings.ReadInteger(MemoryBudgetSetting)));
    ProgramRun().Threads = WorkerCount(0, settings.ReadInteger(ThreadsSetting));
    ProgramRun().LogFormat = SettingsLogFormat(settings, tell);
    UseExtensionLists(SettingsExtensionLists(settings));
    // The settings are captured by value, as the function handed over may be called after this
    // method has returned and its local object is gone.
    UseSampleKey([settings] { return SettingsSampleKey(settings); });
    std::shared_ptr<const TCountryDatabase> database =
        OpenCountryDatabase(settings.ReadString(GeoIPDatabaseSetting));
    // The identity must be taken before the next line moves the pointer away and leaves it empty.
    AnalysisInfo.CountryDatabase = IdentityOf(database);
    UseCountryDatabase(std::move(database));
    AnalysisInfo.Filters = SettingsLineFilters(settings, tell);
    // The same setting and function as in ListedLogDates, so the dates offered and the run use one
    // time shift.
    SetTimeZone(AnalysisInfo, number(TimeZoneSetting, TimeZoneRange));
    AnalysisInfo.ReportDir = settings.ReadFolder(ReportFolderSetting);
    // The items are in the order of TReportFormat.
    AnalysisInfo.ReportFormat =
        static_cast<TReportFormat>(mxFlatComboBoxReportFormat->currentIndex());
    AnalysisInfo.DomainName = domain;
    if (mxFlatComboBox->currentIndex() == 0) {
        AnalysisInfo.WholeLog = true;
        // AnalysisInfo outlives the form, so a range from an earlier analysis has to be cleared.
        // RunAnalysisCommand also tests Range to decide whether a run without hits deserves its
        // warning.
        AnalysisInfo.Range.reset();
        AnalysisInfo.BeginDate.clear();
        AnalysisInfo.BeginTime.clear();
        AnalysisInfo.EndDate.clear();
        AnalysisInfo.EndTime.clear();
    } else {
        // The range is stored twice: as locale texts, which RunAnalysisCommand puts into its
        // warning, and below as seconds. Each text call passes a filler for the half, date or
        // time, that its pattern is not meant to show.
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
        // Joins a picker's date and time into one count of seconds; a moment that cannot be
        // encoded counts as 0.
        const auto seconds = [](const QDate& date, const QTime& time) {
            return EncodeSeconds({date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                  time.second()})
                .value_or(0);
        };
        AnalysisInfo.Range =
            TTimeRange{seconds(mxFlatDateTimePickerBegin->date(), mxFlatDateTimePicker1->time()),
                       seconds(mxFlatDateTimePickerEnd->date(), mxFlatDateTimePicker2->time())};
    }
    // ShowOptions is not touched here; RunAnalysisCommand clears it after each showing of the
    // Options dialog, and its loop ends when it is false.
    AnalysisInfo.DoAnalysis = true;
    accept();
}

// Closes the form for a detour. ShowOptions makes RunAnalysisCommand open the Options dialog, and
// DoAnalysis, if still true afterwards, makes it show this form again, which then takes up the
// range kept here.
void TAnalysisForm::mxFlatButtonOptionClick() {
    KeptRange() = TKeptRange{mxFlatComboBox->currentIndex(), mxFlatDateTimePickerBegin->date(),
                             mxFlatDateTimePicker1->time(), mxFlatDateTimePickerEnd->date(),
                             mxFlatDateTimePicker2->time()};
    AnalysisInfo.ShowOptions = true;
    AnalysisInfo.DoAnalysis = true;
    accept();
}

void TAnalysisForm::ButtonCancelClick() {
    // With both flags false the command's loop ends and nothing is analysed.
    AnalysisInfo.DoAnalysis = false;
    AnalysisInfo.ShowOptions = false;
    // Called on the base class by name, because the override below calls this method and the two
    // would recurse without end.
    QDialog::reject();
}

// Escape and the close box arrive here rather than at the button, and must clear the flags too;
// otherwise a value left from an earlier showing could start an analysis.
void TAnalysisForm::reject() {
    ButtonCancelClick();
}

void TAnalysisForm::ButtonHelpClick() {
    OpenProgramHelpFile(HelpAnalysis);
}
