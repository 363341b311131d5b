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
    <name>TAboutForm</name>
    <message>
        <source>Web server log analysis</source>
        <translation>Analyse des journaux de serveurs Web</translation>
    </message>
    <message>
        <source>About Quorvane</source>
        <translation>À propos de Quorvane</translation>
    </message>
    <message>
        <source>Analyze your Web site logs, Get comprehensive information about site statistics. Quorvane can provide you with easy-to-understand reports and statistics about visitors to your Web site.Supports both IIS and Apache.<byte value="xd"/>
For the lastest information on Quorvane, visit our Web site at:      %1</source>
        <translation>Analysez les journaux de votre site Web et obtenez des statistiques complètes sur le site. Quorvane vous fournit des rapports et des statistiques faciles à comprendre sur les visiteurs de votre site Web. Prend en charge IIS et Apache.<byte value="xd"/>
Pour les dernières nouvelles de Quorvane, visitez notre site Web :      %1</translation>
    </message>
    <message>
        <source>Quorvane v%1 build %2</source>
        <translation>Quorvane v%1 build %2</translation>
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
    <message>
        <source>Download and  Analysis</source>
        <translation>Télécharger et analyser</translation>
    </message>
    <message>
        <source>&amp;Download Only</source>
        <translation>&amp;Télécharger seulement</translation>
    </message>
    <message>
        <source>&amp;Web Site</source>
        <translation>Site &amp;Web</translation>
    </message>
    <message>
        <source>&amp;Email</source>
        <translation>&amp;Courriel</translation>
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
    <name>TFormDownload</name>
    <message>
        <source>Download Log File Form Internet</source>
        <translation>Télécharger un journal depuis Internet</translation>
    </message>
    <message>
        <source> Download Log Files From </source>
        <translation> Télécharger les journaux depuis </translation>
    </message>
    <message>
        <source>WEB Server</source>
        <translation>Serveur Web</translation>
    </message>
    <message>
        <source>FTP Server</source>
        <translation>Serveur FTP</translation>
    </message>
    <message>
        <source> WEB Server Setting </source>
        <translation> Réglages du serveur Web </translation>
    </message>
    <message>
        <source>Site Address</source>
        <translation>Adresse du site</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nom d&apos;utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Dossier local</translation>
    </message>
    <message>
        <source> FTP Server Setting </source>
        <translation> Réglages du serveur FTP </translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>Anonyme</translation>
    </message>
    <message>
        <source>Remote Path</source>
        <translation>Chemin sur le serveur</translation>
    </message>
</context>
<context>
    <name>TFormFTPDownload</name>
    <message>
        <source>DownLoad Log From FTP Server</source>
        <translation>Téléchargement du journal depuis le serveur FTP</translation>
    </message>
    <message>
        <source>Connecting to %1.</source>
        <translation>Connexion à %1.</translation>
    </message>
    <message>
        <source>Host %1 Connected.</source>
        <translation>Hôte %1 connecté.</translation>
    </message>
    <message>
        <source>Host %1 Disconnected.</source>
        <translation>Hôte %1 déconnecté.</translation>
    </message>
</context>
<context>
    <name>TFormHTTPDownload</name>
    <message>
        <source>Download Log From HTTP Server</source>
        <translation>Téléchargement du journal depuis le serveur HTTP</translation>
    </message>
    <message>
        <source>Download File %1</source>
        <translation>Téléchargement du fichier %1</translation>
    </message>
    <message>
        <source>Connected Failed</source>
        <translation>Échec de la connexion</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Log files (*.log *.log.* *.gz access_log* *_log)</source>
        <translation>Journaux (*.log *.log.* *.gz access_log* *_log)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Quorvane Project (*.qlx)</source>
        <translation>Projet Quorvane (*.qlx)</translation>
    </message>
    <message>
        <source>

The project file still names them; saving the list leaves them out.</source>
        <translation>

Le fichier de projet les nomme toujours ; l&apos;enregistrement de la liste les omet.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Add Log Files</source>
        <translation>Ajouter des journaux</translation>
    </message>
    <message>
        <source>Remove Selected Log Files</source>
        <translation>Retirer les journaux sélectionnés</translation>
    </message>
    <message>
        <source>Remove All Log Files</source>
        <translation>Retirer tous les journaux</translation>
    </message>
    <message>
        <source>Undo Remove</source>
        <translation>Annuler le retrait</translation>
    </message>
    <message>
        <source>Open Log Project</source>
        <translation>Ouvrir un projet de journaux</translation>
    </message>
    <message>
        <source>Recent Projects</source>
        <translation>Projets récents</translation>
    </message>
    <message>
        <source>Save Log Project</source>
        <translation>Enregistrer le projet de journaux</translation>
    </message>
    <message>
        <source>Close Log Project</source>
        <translation>Fermer le projet de journaux</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>ToolBar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Status Bar</source>
        <translation>Barre d&apos;état</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>O&amp;ptions</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Output Option</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>&amp;Analysis</source>
        <translation>A&amp;nalyse</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>Download Log</source>
        <translation>Télécharger un journal</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;ide</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <source>FAQ Pages</source>
        <translation>Questions fréquentes</translation>
    </message>
    <message>
        <source>Show Tips</source>
        <translation>Afficher les astuces</translation>
    </message>
    <message>
        <source>About Quorvane</source>
        <translation>À propos de Quorvane</translation>
    </message>
    <message>
        <source>Log Files</source>
        <translation>Journaux</translation>
    </message>
    <message>
        <source>Time Range</source>
        <translation>Période</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Remove All Log FIles</source>
        <translation>Retirer tous les journaux</translation>
    </message>
    <message>
        <source>An analysis is running. Stop it and close Quorvane?</source>
        <translation>Une analyse est en cours. L&apos;arrêter et fermer Quorvane ?</translation>
    </message>
    <message>
        <source>&amp;Stop and Close</source>
        <translation>&amp;Arrêter et fermer</translation>
    </message>
    <message>
        <source>&amp;Go On</source>
        <translation>&amp;Continuer</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>The log list has changes that no project file holds.
Save them as a log project before the list is closed?</source>
        <translation>La liste des journaux a des modifications qu&apos;aucun fichier de projet ne contient.
Les enregistrer comme projet de journaux avant de fermer la liste ?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Ne pas enregistrer</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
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
    <message>
        <source>Log Format</source>
        <translation>Format des journaux</translation>
    </message>
    <message>
        <source>The format of the logs: auto finds each file&apos;s own. A format string of the server (Apache LogFormat or nginx log_format) may be typed in.</source>
        <translation>Le format des journaux : auto trouve celui de chaque fichier. Une chaîne de format du serveur (Apache LogFormat ou nginx log_format) peut être saisie.</translation>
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
