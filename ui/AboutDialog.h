// The About box: picture on the left; product name, maker line, web link, version and build date on
// the right; one "&OK" button.
#pragma once
#include <QDialog>

#include "app/AboutInfo.h"

class QLabel;

namespace sorvel::ui {

class TFAbout : public QDialog {
public:
    TFAbout(QWidget* parent, const TAboutInfo& info);

    QLabel* lblProduct;
    QLabel* lblMaker;
    QLabel* lblLink;
    QLabel* lblVersion;
    QLabel* lblBuildDate;
};

}  // namespace sorvel::ui
