#pragma once
// A window test over a program folder of its own, in English, whose hand-overs to the desktop
// (web addresses, mail, documents) are recorded instead of carried out.

#include "AppTestSupport.h"

#include "core/Unit_Util.h"
#include "desktop/widgets/ShellHelpers.h"

#include <QList>
#include <QUrl>

#include <utility>

class TRecordedDesktopTest : public TWindowTest {
  protected:
    void SetUp() override {
        TWindowTest::SetUp();
        AppDir = Folder();
        LanguageName = LanguageSetting.Default;
        previousOpener_ = SetUrlOpener([this](const QUrl& url) { Opened << url; });
    }
    void TearDown() override { SetUrlOpener(std::move(previousOpener_)); }

    QList<QUrl> Opened;

  private:
    TUrlOpener previousOpener_;
};
