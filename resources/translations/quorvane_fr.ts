<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>EngineText</name>
    <message>
        <source>Unsupported file format : %1</source>
        <translation>Format de fichier non pris en charge : %1</translation>
    </message>
    <message>
        <source>%1 is already in the list.</source>
        <translation>%1 est déjà dans la liste.</translation>
    </message>
    <message>
        <source>... and %1 more files were not added.</source>
        <translation>... et %1 autres fichiers n&apos;ont pas été ajoutés.</translation>
    </message>
    <message>
        <source>File not found: &quot;%1&quot;</source>
        <translation>Fichier introuvable : « %1 »</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;: not a regular file</source>
        <translation>Impossible d&apos;ouvrir le fichier « %1 » : ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;: %2</source>
        <translation>Impossible d&apos;ouvrir le fichier « %1 » : %2</translation>
    </message>
    <message>
        <source>Read error on file &quot;%1&quot;: %2</source>
        <translation>Erreur de lecture du fichier « %1 » : %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds a line longer than %2 MB; it is not a log file that can be read.</source>
        <translation>Le fichier « %1 » contient une ligne de plus de %2 Mo ; ce n&apos;est pas un journal lisible.</translation>
    </message>
    <message>
        <source>The compressed file &quot;%1&quot; is damaged: %2</source>
        <translation>Le fichier compressé « %1 » est endommagé : %2</translation>
    </message>
    <message>
        <source>The compressed file &quot;%1&quot; ends too soon; it was cut short.</source>
        <translation>Le fichier compressé « %1 » se termine trop tôt ; il a été tronqué.</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;: the report folder is the template folder</source>
        <translation>Impossible d&apos;écrire le fichier « %1 » : le dossier du rapport est celui des modèles</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;: %2</source>
        <translation>Impossible d&apos;écrire le fichier « %1 » : %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;: %2</source>
        <translation>Impossible de lire le fichier « %1 » : %2</translation>
    </message>
    <message>
        <source>Cannot create a file in %1: %2</source>
        <translation>Impossible de créer un fichier dans %1 : %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d&apos;écrire dans %1</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; in section [%2] of %3 holds &quot;%4&quot;, which is not a whole number from %5 to %6; the default %7 is taken.</source>
        <translation>Le réglage « %1 » de la section [%2] de %3 contient « %4 », qui n&apos;est pas un nombre entier de %5 à %6 ; la valeur par défaut %7 est utilisée.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; in section [%2] of %3 holds &quot;%4&quot;, which cannot be read as a log format: %5; %6 is taken.</source>
        <translation>Le réglage « %1 » de la section [%2] de %3 contient « %4 », qui ne se lit pas comme un format de journal : %5 ; %6 est utilisé.</translation>
    </message>
    <message>
        <source>%1 lines of %2 could not be read and were left out. The first, line %3: %4</source>
        <translation>%1 lignes de %2 n&apos;ont pas pu être lues et ont été ignorées. La première, ligne %3 : %4</translation>
    </message>
    <message>
        <source>No line of %1 is in a known log format; nothing of it was counted.</source>
        <translation>Aucune ligne de %1 n&apos;est dans un format de journal connu ; rien n&apos;en a été compté.</translation>
    </message>
    <message>
        <source>The country database &quot;%1&quot; cannot be read: %2</source>
        <translation>La base de données des pays « %1 » ne peut pas être lue : %2</translation>
    </message>
    <message>
        <source>The counts passed 9,223,372,036,854,775,807, the most a count can hold, in %1; the run ends without figures.</source>
        <translation>Les comptes de %1 ont dépassé 9 223 372 036 854 775 807, le maximum qu&apos;un compte peut contenir ; l&apos;analyse se termine sans chiffres.</translation>
    </message>
    <message>
        <source>We found the follow error:</source>
        <translation>Les erreurs suivantes ont été trouvées :</translation>
    </message>
    <message>
        <source>* No found &quot;http://&quot; in URL.</source>
        <translation>* L&apos;URL ne contient pas « http:// ».</translation>
    </message>
    <message>
        <source>* Local Path is NULL.</source>
        <translation>* Le chemin local est vide.</translation>
    </message>
    <message>
        <source>* Ftp port is NULL.</source>
        <translation>* Le port FTP est vide.</translation>
    </message>
    <message>
        <source>other data follows the compressed text</source>
        <translation>d&apos;autres données suivent le texte compressé</translation>
    </message>
    <message>
        <source>a gzip header is not valid</source>
        <translation>un en-tête gzip n&apos;est pas valide</translation>
    </message>
    <message>
        <source>a member uses an unknown compression method</source>
        <translation>un membre utilise une méthode de compression inconnue</translation>
    </message>
    <message>
        <source>the text does not match its check value (CRC or length)</source>
        <translation>le texte ne correspond pas à sa valeur de contrôle (CRC ou longueur)</translation>
    </message>
    <message>
        <source>a back-reference points before the start of the text</source>
        <translation>une référence arrière pointe avant le début du texte</translation>
    </message>
    <message>
        <source>the compressed data is not valid</source>
        <translation>les données compressées ne sont pas valides</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; in section [%2] of %3 holds &quot;%4&quot;, whose item &apos;%5&apos; names no host: it is passed over.</source>
        <translation>Le réglage « %1 » de la section [%2] de %3 contient « %4 », dont l&apos;élément « %5 » ne nomme aucun hôte : il est ignoré.</translation>
    </message>
</context>
<context>
    <name>LogListCell</name>
    <message>
        <source>Jan</source>
        <translation>janv.</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>févr.</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>mars</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>avr.</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>juin</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>juil.</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>août</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>sept.</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>oct.</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>nov.</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>déc.</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>octets</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>Go</translation>
    </message>
</context>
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
    <message>
        <source>Log format: %1</source>
        <translation>Format de journal : %1</translation>
    </message>
    <message>
        <source>Country Database</source>
        <translation>Base de données des pays</translation>
    </message>
    <message>
        <source>the database shipped with the program</source>
        <translation>la base livrée avec le programme</translation>
    </message>
    <message>
        <source>Leave out the hits of robots and crawlers</source>
        <translation>Écarter les accès des robots et des indexeurs</translation>
    </message>
    <message>
        <source>Cut client addresses to their network (/24, /48)</source>
        <translation>Réduire les adresses des clients à leur réseau (/24, /48)</translation>
    </message>
    <message>
        <source>Leave out the hits of these hosts: addresses, networks (192.0.2.0/24), names or *.example.com, one or more a line:</source>
        <translation>Écarter les accès de ces hôtes : adresses, réseaux (192.0.2.0/24), noms ou *.example.com, un ou plusieurs par ligne :</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filtres</translation>
    </message>
    <message>
        <source>MaxMind databases (*.mmdb);;All files (*)</source>
        <translation>Bases MaxMind (*.mmdb);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Excluded hosts: cannot read &apos;%1&apos;</source>
        <translation>Hôtes écartés : impossible de lire « %1 »</translation>
    </message>
    <message>
        <source>Excluded hosts: the list is longer than %1 characters</source>
        <translation>Hôtes écartés : la liste dépasse %1 caractères</translation>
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
    <name>TQuorvaneApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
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
