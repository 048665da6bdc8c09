#pragma once
// The face of the main window. Its layout is fixed in pixels for "MS Sans Serif" 8 pt, a narrow face
// that few machines have, and a wider face cuts captions at those sizes (the action box is only 169
// pixels wide). So the face is chosen by measuring: the first face of a fixed order that is installed
// and in which every fixed caption fits the room its control leaves it; when none fits at 8 pt, the
// first face that fits at the largest smaller pixel size. The order names faces of the project's
// font packages (fonts-liberation, fonts-dejavu-core, fonts-dejavu-extra) after the Windows ones.
#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

class TWindowFont {
public:
    // One caption and the room it has, in pixels of the control's own face.
    struct TCaptionRoom {
        QString Where;  // the control's object name, or its kind
        QString Text;
        int Needed = 0;
        int Room = 0;
        bool Fits() const { return Needed <= Room; }
    };

    // The faces tried, in order.
    static const QStringList& Faces();
    // Every fixed caption of the window's labels, buttons and pick-only combo box items.
    static QList<TCaptionRoom> Measure(const QWidget* window);
    static bool AllFit(const QWidget* window);
    // Gives the window the face chosen as above; returns it.
    static QFont Choose(QWidget* window, int pointSize);
};
