#pragma once
// The about box: the program's name and version, a few words about it, and the ways to its
// web site, its support mailbox and its help file.

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // The product description; its last words are the web site's address.
    static QString DescriptionText();

    QLabel* Image;
    QGroupBox* GroupBox1;
    QFrame* Bevel1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* ButtonVisitGeneralWebsite;
    QPushButton* ButtonGeneralEmail;
    QPushButton* Button1;
    QPushButton* Button2;

  public slots:
    void Button1Click();
    void Button2Click();
    void ButtonVisitGeneralWebsiteClick();
    void ButtonGeneralEmailClick();
    void ImageClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
};
