<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>StartCommand</name>
    <message>
        <source>The folder %1 holds an HTML report. Write the CSV files beside it?</source>
        <translation>Der Ordner %1 enthält einen HTML-Bericht. Die CSV-Dateien daneben schreiben?</translation>
    </message>
    <message>
        <source>The folder %1 holds a CSV report. Write the HTML report beside it?</source>
        <translation>Der Ordner %1 enthält einen CSV-Bericht. Den HTML-Bericht daneben schreiben?</translation>
    </message>
    <message>
        <source>No line of the logs lies between %1 %2 and %3 %4; the report was not written.</source>
        <translation>Keine Zeile der Protokolle liegt zwischen %1 %2 und %3 %4; der Bericht wurde nicht geschrieben.</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>TAnalysisForm</name>
    <message>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Domain Name</source>
        <translation>Domänenname</translation>
    </message>
    <message>
        <source> Report Range </source>
        <translation> Berichtszeitraum </translation>
    </message>
    <message>
        <source>All of Log</source>
        <translation>Ganzes Protokoll</translation>
    </message>
    <message>
        <source>Specify Day/Time</source>
        <translation>Tag/Zeit angeben</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source> Report Format </source>
        <translation> Berichtsformat </translation>
    </message>
    <message>
        <source>HTML Document</source>
        <translation>HTML-Dokument</translation>
    </message>
    <message>
        <source>Excel CSV Document</source>
        <translation>Excel-CSV-Dokument</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
</context>
<context>
    <name>TDialogButtons</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Analysis</source>
        <translation>&amp;Analyse</translation>
    </message>
</context>
<context>
    <name>TFormBuild</name>
    <message>
        <source>Generating Report File</source>
        <translation>Bericht wird erstellt</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
</context>
<context>
    <name>TFormOption</name>
    <message>
        <source>Option</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Visitor Sessions</source>
        <translation>Besuchersitzungen</translation>
    </message>
    <message>
        <source>Visitor sessions are considered &quot;terminated&quot; when no activity is detected for tht following timeframe(expressed in minutes):</source>
        <translation>Eine Besuchersitzung gilt als „beendet“, wenn während der folgenden Zeitspanne (in Minuten) keine Aktivität festgestellt wird:</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source> Local time adjustment </source>
        <translation> Anpassung an die Ortszeit </translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Hour to adjust to match your local time zone</source>
        <translation>Stunden, um die an Ihre Zeitzone angepasst wird</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Save Report to:</source>
        <translation>Bericht speichern in:</translation>
    </message>
    <message>
        <source>Out Options</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Save report path error.</source>
        <translation>Der Pfad zum Speichern des Berichts ist ungültig.</translation>
    </message>
</context>
<context>
    <name>TFormProgress</name>
    <message>
        <source>Analysis Log File</source>
        <translation>Protokolldatei wird analysiert</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Analysis File </source>
        <translation>Analyse der Datei </translation>
    </message>
</context>
<context>
    <name>TTipDialog</name>
    <message>
        <source>Sorry, the list of tips is empty...</source>
        <translation>Die Liste der Tipps ist leider leer...</translation>
    </message>
    <message>
        <source>Tip of the Day</source>
        <translation>Tipp des Tages</translation>
    </message>
    <message>
        <source>Did you know...</source>
        <translation>Wussten Sie schon...</translation>
    </message>
    <message>
        <source>&amp;Show tips at startup</source>
        <translation>Tipps beim &amp;Start zeigen</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>TWorkerForm</name>
    <message>
        <source>Cancelling…</source>
        <translation>Wird abgebrochen…</translation>
    </message>
</context>
</TS>
