<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>StartCommand</name>
    <message>
        <source>The folder %1 holds an HTML report. Write the CSV files beside it?</source>
        <translation>Le dossier %1 contient un rapport HTML. Écrire les fichiers CSV à côté ?</translation>
    </message>
    <message>
        <source>The folder %1 holds a CSV report. Write the HTML report beside it?</source>
        <translation>Le dossier %1 contient un rapport CSV. Écrire le rapport HTML à côté ?</translation>
    </message>
    <message>
        <source>No line of the logs lies between %1 %2 and %3 %4; the report was not written.</source>
        <translation>Aucune ligne des journaux ne se situe entre %1 %2 et %3 %4 ; le rapport n&apos;a pas été écrit.</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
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
        <translation>Nom de domaine</translation>
    </message>
    <message>
        <source> Report Range </source>
        <translation> Période du rapport </translation>
    </message>
    <message>
        <source>All of Log</source>
        <translation>Tout le journal</translation>
    </message>
    <message>
        <source>Specify Day/Time</source>
        <translation>Préciser jour/heure</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Du</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Au</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Période</translation>
    </message>
    <message>
        <source> Report Format </source>
        <translation> Format du rapport </translation>
    </message>
    <message>
        <source>HTML Document</source>
        <translation>Document HTML</translation>
    </message>
    <message>
        <source>Excel CSV Document</source>
        <translation>Document CSV pour Excel</translation>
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
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;ide</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Analysis</source>
        <translation>A&amp;nalyse</translation>
    </message>
</context>
<context>
    <name>TFormBuild</name>
    <message>
        <source>Generating Report File</source>
        <translation>Création du rapport</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>TFormOption</name>
    <message>
        <source>Option</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Visitor Sessions</source>
        <translation>Sessions des visiteurs</translation>
    </message>
    <message>
        <source>Visitor sessions are considered &quot;terminated&quot; when no activity is detected for tht following timeframe(expressed in minutes):</source>
        <translation>Une session de visiteur est considérée comme « terminée » lorsqu&apos;aucune activité n&apos;est détectée pendant la durée suivante (en minutes) :</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source> Local time adjustment </source>
        <translation> Ajustement à l&apos;heure locale </translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>heures</translation>
    </message>
    <message>
        <source>Hour to adjust to match your local time zone</source>
        <translation>Heures d&apos;ajustement à votre fuseau horaire</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Save Report to:</source>
        <translation>Enregistrer le rapport dans :</translation>
    </message>
    <message>
        <source>Out Options</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Save report path error.</source>
        <translation>Le dossier d&apos;enregistrement du rapport n&apos;est pas valable.</translation>
    </message>
</context>
<context>
    <name>TFormProgress</name>
    <message>
        <source>Analysis Log File</source>
        <translation>Analyse du journal</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Analysis File </source>
        <translation>Analyse du fichier </translation>
    </message>
</context>
<context>
    <name>TTipDialog</name>
    <message>
        <source>Sorry, the list of tips is empty...</source>
        <translation>Désolé, la liste des astuces est vide...</translation>
    </message>
    <message>
        <source>Tip of the Day</source>
        <translation>Astuce du jour</translation>
    </message>
    <message>
        <source>Did you know...</source>
        <translation>Le saviez-vous...</translation>
    </message>
    <message>
        <source>&amp;Show tips at startup</source>
        <translation>&amp;Montrer les astuces au démarrage</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Suivante</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>TWorkerForm</name>
    <message>
        <source>Cancelling…</source>
        <translation>Annulation…</translation>
    </message>
</context>
</TS>
