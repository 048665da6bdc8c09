#include "app/about/TfrmAbout.h"

#include "app/about/AboutPicture.h"
#include "app/about/AboutResources.h"
#include "app/about/ApplicationIcon.h"
#include "app/about/MakerContacts.h"
#include "app/about/PngResource.h"
#include "app/about/TAboutFlatLook.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel* MakeStaticText(QWidget* parent, const char* name, const QRect& bounds, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(false);
    return label;
}

QIcon OkTickIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(PngResource(QStringLiteral(":/about/buttons/ok-tick.png"))), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(PngResource(QStringLiteral(":/about/buttons/ok-tick-disabled.png"))),
                   QIcon::Disabled);
    return icon;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    EnsureAboutResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(ApplicationIcon());
    setFixedSize(289, 213);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setModal(true);
    setSizeGripEnabled(false);

    // Created in layout order; the flat look comes last and styles everything that exists by then.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 273, 153);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 241, 65);
    // Natural size from the top-left corner; whatever passes the area's edges is cut off.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    // A picture only: a screen reader reads what it shows.
    Image1->setAccessibleName(QStringLiteral("Логотип Ordelin"));
    Image1->setPixmap(QPixmap::fromImage(AboutPicture()));

    StaticText2 = MakeStaticText(Panel1, "StaticText2", QRect(32, 112, 209, 17),
                                 QStringLiteral("Web Site: ") + QLatin1String(kMakerSiteHost));
    StaticText3 = MakeStaticText(Panel1, "StaticText3", QRect(32, 128, 209, 17),
                                 QStringLiteral("Email: ") + QLatin1String(kSupportEmail));
    // Declared with the window but given no place or text of its own: kept empty and hidden.
    StaticText1 = MakeStaticText(Panel1, "StaticText1", QRect(32, 96, 209, 17), QString());
    StaticText1->hide();

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(88, 176, 113, 25);
    BitBtn1->setIcon(OkTickIcon());
    BitBtn1->setIconSize(QSize(16, 16));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAbout::BitBtn1Click);

    XPMenu1 = new TAboutFlatLook(this);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::setVisible(bool visible) {
    if (visible && !isVisible()) {
        if (!FShownBefore) {
            // First time: centred on the screen (an explicit move also keeps the dialog from re-centring later).
            QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
            if (screen != nullptr) {
                const QRect area = screen->availableGeometry();
                move(area.center() - rect().center());
            }
            FShownBefore = true;
        } else {
            move(FLastPos);
        }
    } else if (!visible && isVisible()) {
        FLastPos = pos();
    }
    QDialog::setVisible(visible);
}

void TfrmAbout::BitBtn1Click() { close(); }

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape leaves the window open. Enter and Space still press "OK" when it has focus.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::closeEvent(QCloseEvent* event) {
    // "OK" and the caption's close button end a modal run alike; the window is hidden, never destroyed.
    done(mrCancel);
    event->accept();
}
