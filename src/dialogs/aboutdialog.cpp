#include "dialogs/aboutdialog.h"

#include "dialogs/styleform.h"

#include <QLabel>
#include <QPushButton>

namespace {

QLabel *MakeLine(QWidget *parent, int top, int height, const QString &text, int pixelSize) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(24, top, 472, height);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (pixelSize > 0) {
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
  }
  return label;
}

} // namespace

TAboutDlg::TAboutDlg(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle("About");
  setModal(true);
  setFixedSize(520, 344);
  lblTitle = MakeLine(this, 24, 26, title, 0);
  lblDescription = MakeLine(this, 68, 18, "Client for internet chess servers (FICS family).", 0);
  lblEngines = MakeLine(this, 92, 18, "Ostrel or any other UCI engine plays on the server", 0);
  lblRights = MakeLine(this, 124, 18,
                       "Free software under the GNU General Public License, version 3 or later", 0);
  lblPieces = MakeLine(this, 172, 18,
                       "Pieces: Colin M.L. Burnett (cburnett), GNU GPL version 2 or later", 12);
  lblFonts =
      MakeLine(this, 194, 18, "Fonts: IBM Plex Mono and Space Mono, SIL Open Font License", 12);
  lblTimeseal = MakeLine(this, 216, 18,
                         "Timeseal: the lag-free clock protocol of the FICS family of servers", 12);
  lblOwnCode = MakeLine(this, 238, 18,
                        "Timeseal v1 and v2 written anew for Ostrel ICS from the protocol", 12);
  btnOK = new QPushButton("OK", this);
  btnOK->setGeometry(205, 288, 110, 32);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  FormCreate();
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(19);
  lblTitle->setFont(titleFont);
}

void TAboutDlg::FormCreate() {
  StyleForm(this);
}

void ShowAbout(QWidget *parent, const QString &title) {
  TAboutDlg dialog(parent, title);
  dialog.exec();
}
