/*
 * Writes a run's results as one flat JSON object by walking the RunFigures table, where each
 * figure's kind picks the member pointer read from `info` and the JSON form.
 */
#include "analysis/ResultsJson.h"

#include "core/DateTime.h"
#include "core/Figures.h"
#include "core/Json.h"

#include <string>

void WriteResultsJson(TJsonWriter& json, const TAnalysisStruct& info) {
    json.BeginObject();
    for (const TFigure& figure : RunFigures()) {
        switch (figure.Kind) {
        case TFigureKind::Time: {
            const TDateTime time = info.*figure.Real;
            json.Key(figure.Key).Real(time);
            // A time of 0.0 still gets both keys, with an empty text beside the number.
            json.Key(std::string(figure.Key) + "Text")
                .String(time == 0.0 ? std::string() : FormatDateTime(time));
            break;
        }
        case TFigureKind::Count:
        case TFigureKind::Bytes:
        case TFigureKind::Microseconds:
            json.Key(figure.Key).Integer(info.*figure.Number);
            break;
        // Read through the same `Number` pointer as the counts, but written as text.
        case TFigureKind::Duration:
            json.Key(figure.Key).String(FormatDuration(info.*figure.Number));
            break;
        case TFigureKind::Text:
            json.Key(figure.Key).String(info.*figure.Text);
            break;
        case TFigureKind::Error:
            // An error of zero or less leaves its key out, so readers must accept its absence.
            if (info.*figure.Real > 0.0)
                json.Key(figure.Key).Real(info.*figure.Real);
            break;
        }
    }
    json.EndObject();
}

void AppendResultsJson(std::string& out, const TAnalysisStruct& info) {
    TJsonWriter json(out);
    WriteResultsJson(json, info);
}
