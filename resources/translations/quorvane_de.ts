<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>EngineText</name>
    <message>
        <source>Unsupported file format : %1</source>
        <translation>Nicht unterstütztes Dateiformat: %1</translation>
    </message>
    <message>
        <source>%1 is already in the list.</source>
        <translation>%1 ist bereits in der Liste.</translation>
    </message>
    <message>
        <source>... and %1 more files were not added.</source>
        <translation>... und %1 weitere Dateien wurden nicht hinzugefügt.</translation>
    </message>
    <message>
        <source>File not found: &quot;%1&quot;</source>
        <translation>Datei nicht gefunden: „%1“</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;: not a regular file</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden: keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;: %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Read error on file &quot;%1&quot;: %2</source>
        <translation>Lesefehler in der Datei „%1“: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds a line longer than %2 MB; it is not a log file that can be read.</source>
        <translation>Die Datei „%1“ enthält eine Zeile von mehr als %2 MB; sie ist keine lesbare Protokolldatei.</translation>
    </message>
    <message>
        <source>The compressed file &quot;%1&quot; is damaged: %2</source>
        <translation>Die komprimierte Datei „%1“ ist beschädigt: %2</translation>
    </message>
    <message>
        <source>The compressed file &quot;%1&quot; ends too soon; it was cut short.</source>
        <translation>Die komprimierte Datei „%1“ endet zu früh; sie wurde abgeschnitten.</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;: the report folder is the template folder</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden: Der Berichtsordner ist der Vorlagenordner</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;: %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;: %2</source>
        <translation>Die Datei „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cannot create a file in %1: %2</source>
        <translation>In %1 kann keine Datei angelegt werden: %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; in section [%2] of %3 holds &quot;%4&quot;, which is not a whole number from %5 to %6; the default %7 is taken.</source>
        <translation>Die Einstellung „%1“ im Abschnitt [%2] von %3 enthält „%4“, keine ganze Zahl von %5 bis %6; der Standardwert %7 wird verwendet.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; in section [%2] of %3 holds &quot;%4&quot;, which cannot be read as a log format: %5; %6 is taken.</source>
        <translation>Die Einstellung „%1“ im Abschnitt [%2] von %3 enthält „%4“, das sich nicht als Protokollformat lesen lässt: %5; %6 wird verwendet.</translation>
    </message>
    <message>
        <source>%1 lines of %2 could not be read and were left out. The first, line %3: %4</source>
        <translation>%1 Zeilen von %2 konnten nicht gelesen werden und wurden ausgelassen. Die erste, Zeile %3: %4</translation>
    </message>
    <message>
        <source>No line of %1 is in a known log format; nothing of it was counted.</source>
        <translation>Keine Zeile von %1 ist in einem bekannten Protokollformat; nichts davon wurde gezählt.</translation>
    </message>
    <message>
        <source>The country database &quot;%1&quot; cannot be read: %2</source>
        <translation>Die Länderdatenbank „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The counts passed 9,223,372,036,854,775,807, the most a count can hold, in %1; the run ends without figures.</source>
        <translation>Die Zählungen in %1 haben 9.223.372.036.854.775.807 überschritten, den höchsten Wert, den eine Zählung fassen kann; die Analyse endet ohne Zahlen.</translation>
    </message>
    <message>
        <source>We found the follow error:</source>
        <translation>Folgende Fehler wurden gefunden:</translation>
    </message>
    <message>
        <source>* No found &quot;http://&quot; in URL.</source>
        <translation>* Die URL enthält kein „http://“.</translation>
    </message>
    <message>
        <source>* Local Path is NULL.</source>
        <translation>* Der lokale Pfad ist leer.</translation>
    </message>
    <message>
        <source>* Ftp port is NULL.</source>
        <translation>* Der FTP-Port ist leer.</translation>
    </message>
    <message>
        <source>other data follows the compressed text</source>
        <translation>auf den komprimierten Text folgen weitere Daten</translation>
    </message>
    <message>
        <source>a gzip header is not valid</source>
        <translation>ein gzip-Kopf ist ungültig</translation>
    </message>
    <message>
        <source>a member uses an unknown compression method</source>
        <translation>ein Teil verwendet ein unbekanntes Kompressionsverfahren</translation>
    </message>
    <message>
        <source>the text does not match its check value (CRC or length)</source>
        <translation>der Text passt nicht zu seinem Prüfwert (CRC oder Länge)</translation>
    </message>
    <message>
        <source>a back-reference points before the start of the text</source>
        <translation>ein Rückverweis zeigt vor den Anfang des Textes</translation>
    </message>
    <message>
        <source>the compressed data is not valid</source>
        <translation>die komprimierten Daten sind ungültig</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; in section [%2] of %3 holds &quot;%4&quot;, whose item &apos;%5&apos; names no host: it is passed over.</source>
        <translation>Die Einstellung „%1“ im Abschnitt [%2] von %3 enthält „%4“, dessen Eintrag „%5“ keinen Host nennt: er wird übergangen.</translation>
    </message>
</context>
<context>
    <name>LogListCell</name>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
</context>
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
    <name>TAboutForm</name>
    <message>
        <source>Web server log analysis</source>
        <translation>Auswertung von Webserver-Protokollen</translation>
    </message>
    <message>
        <source>About Quorvane</source>
        <translation>Über Quorvane</translation>
    </message>
    <message>
        <source>Analyze your Web site logs, Get comprehensive information about site statistics. Quorvane can provide you with easy-to-understand reports and statistics about visitors to your Web site.Supports both IIS and Apache.<byte value="xd"/>
For the lastest information on Quorvane, visit our Web site at:      %1</source>
        <translation>Werten Sie die Protokolle Ihrer Website aus und erhalten Sie umfassende Statistiken über die Website. Quorvane liefert Ihnen leicht verständliche Berichte und Statistiken über die Besucher Ihrer Website. Unterstützt IIS und Apache.<byte value="xd"/>
Neuigkeiten zu Quorvane finden Sie auf unserer Website:      %1</translation>
    </message>
    <message>
        <source>Quorvane v%1 build %2</source>
        <translation>Quorvane v%1 Build %2</translation>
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
    <message>
        <source>Download and  Analysis</source>
        <translation>Herunterladen und analysieren</translation>
    </message>
    <message>
        <source>&amp;Download Only</source>
        <translation>Nur &amp;herunterladen</translation>
    </message>
    <message>
        <source>&amp;Web Site</source>
        <translation>&amp;Website</translation>
    </message>
    <message>
        <source>&amp;Email</source>
        <translation>&amp;E-Mail</translation>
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
    <name>TFormDownload</name>
    <message>
        <source>Download Log File Form Internet</source>
        <translation>Protokolldatei aus dem Internet herunterladen</translation>
    </message>
    <message>
        <source> Download Log Files From </source>
        <translation> Protokolldateien herunterladen von </translation>
    </message>
    <message>
        <source>WEB Server</source>
        <translation>Webserver</translation>
    </message>
    <message>
        <source>FTP Server</source>
        <translation>FTP-Server</translation>
    </message>
    <message>
        <source> WEB Server Setting </source>
        <translation> Einstellungen des Webservers </translation>
    </message>
    <message>
        <source>Site Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Lokaler Pfad</translation>
    </message>
    <message>
        <source> FTP Server Setting </source>
        <translation> Einstellungen des FTP-Servers </translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>Anonym</translation>
    </message>
    <message>
        <source>Remote Path</source>
        <translation>Pfad auf dem Server</translation>
    </message>
</context>
<context>
    <name>TFormFTPDownload</name>
    <message>
        <source>DownLoad Log From FTP Server</source>
        <translation>Protokoll vom FTP-Server herunterladen</translation>
    </message>
    <message>
        <source>Connecting to %1.</source>
        <translation>Verbindung mit %1 wird hergestellt.</translation>
    </message>
    <message>
        <source>Host %1 Connected.</source>
        <translation>Mit Host %1 verbunden.</translation>
    </message>
    <message>
        <source>Host %1 Disconnected.</source>
        <translation>Verbindung mit Host %1 getrennt.</translation>
    </message>
</context>
<context>
    <name>TFormHTTPDownload</name>
    <message>
        <source>Download Log From HTTP Server</source>
        <translation>Protokoll vom HTTP-Server herunterladen</translation>
    </message>
    <message>
        <source>Download File %1</source>
        <translation>Datei %1 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Connected Failed</source>
        <translation>Verbindung fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Log files (*.log *.log.* *.gz access_log* *_log)</source>
        <translation>Protokolldateien (*.log *.log.* *.gz access_log* *_log)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Quorvane Project (*.qlx)</source>
        <translation>Quorvane-Projekt (*.qlx)</translation>
    </message>
    <message>
        <source>

The project file still names them; saving the list leaves them out.</source>
        <translation>

Die Projektdatei nennt sie weiterhin; beim Speichern der Liste fallen sie weg.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Add Log Files</source>
        <translation>Protokolldateien hinzufügen</translation>
    </message>
    <message>
        <source>Remove Selected Log Files</source>
        <translation>Ausgewählte Protokolldateien entfernen</translation>
    </message>
    <message>
        <source>Remove All Log Files</source>
        <translation>Alle Protokolldateien entfernen</translation>
    </message>
    <message>
        <source>Undo Remove</source>
        <translation>Entfernen rückgängig machen</translation>
    </message>
    <message>
        <source>Open Log Project</source>
        <translation>Protokollprojekt öffnen</translation>
    </message>
    <message>
        <source>Recent Projects</source>
        <translation>Zuletzt geöffnete Projekte</translation>
    </message>
    <message>
        <source>Save Log Project</source>
        <translation>Protokollprojekt speichern</translation>
    </message>
    <message>
        <source>Close Log Project</source>
        <translation>Protokollprojekt schließen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>ToolBar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Status Bar</source>
        <translation>Statusleiste</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Output Option</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>&amp;Analysis</source>
        <translation>A&amp;nalyse</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>Download Log</source>
        <translation>Protokoll herunterladen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>FAQ Pages</source>
        <translation>Häufige Fragen</translation>
    </message>
    <message>
        <source>Show Tips</source>
        <translation>Tipps anzeigen</translation>
    </message>
    <message>
        <source>About Quorvane</source>
        <translation>Über Quorvane</translation>
    </message>
    <message>
        <source>Log Files</source>
        <translation>Protokolldateien</translation>
    </message>
    <message>
        <source>Time Range</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Remove All Log FIles</source>
        <translation>Alle Protokolldateien entfernen</translation>
    </message>
    <message>
        <source>An analysis is running. Stop it and close Quorvane?</source>
        <translation>Eine Analyse läuft. Sie abbrechen und Quorvane schließen?</translation>
    </message>
    <message>
        <source>&amp;Stop and Close</source>
        <translation>A&amp;bbrechen und schließen</translation>
    </message>
    <message>
        <source>&amp;Go On</source>
        <translation>&amp;Weiterlaufen lassen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>The log list has changes that no project file holds.
Save them as a log project before the list is closed?</source>
        <translation>Die Protokollliste hat Änderungen, die keine Projektdatei enthält.
Vor dem Schließen der Liste als Protokollprojekt speichern?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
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
    <message>
        <source>Log Format</source>
        <translation>Protokollformat</translation>
    </message>
    <message>
        <source>The format of the logs: auto finds each file&apos;s own. A format string of the server (Apache LogFormat or nginx log_format) may be typed in.</source>
        <translation>Das Format der Protokolle: auto erkennt das jeder Datei. Eine Formatangabe des Servers (Apache LogFormat oder nginx log_format) kann eingegeben werden.</translation>
    </message>
    <message>
        <source>Log format: %1</source>
        <translation>Protokollformat: %1</translation>
    </message>
    <message>
        <source>Country Database</source>
        <translation>Länderdatenbank</translation>
    </message>
    <message>
        <source>the database shipped with the program</source>
        <translation>die mit dem Programm gelieferte Datenbank</translation>
    </message>
    <message>
        <source>Leave out the hits of robots and crawlers</source>
        <translation>Zugriffe von Robotern und Crawlern auslassen</translation>
    </message>
    <message>
        <source>Cut client addresses to their network (/24, /48)</source>
        <translation>Client-Adressen auf ihr Netz kürzen (/24, /48)</translation>
    </message>
    <message>
        <source>Leave out the hits of these hosts: addresses, networks (192.0.2.0/24), names or *.example.com, one or more a line:</source>
        <translation>Zugriffe dieser Hosts auslassen: Adressen, Netze (192.0.2.0/24), Namen oder *.example.com, einer oder mehrere je Zeile:</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>MaxMind databases (*.mmdb);;All files (*)</source>
        <translation>MaxMind-Datenbanken (*.mmdb);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Excluded hosts: cannot read &apos;%1&apos;</source>
        <translation>Ausgelassene Hosts: „%1“ kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Excluded hosts: the list is longer than %1 characters</source>
        <translation>Ausgelassene Hosts: die Liste ist länger als %1 Zeichen</translation>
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
    <name>TQuorvaneApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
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
