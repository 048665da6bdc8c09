#pragma once
// ImageList1: seven 16 x 16 pictures on a transparent background, shared by the task list (status
// icons), the action box and the main menu. An index is also a task status code, so 0, 1, 2 and 5
// keep their places. The button pictures live here too, each with a greyed twin for the disabled state.
// The pictures are drawn from their SVG sources (app/main/images) when the program is built, at 16 and
// 32 pixels, and kept as bare pixels, so that the program loads no SVG renderer or image decoder.
#include <QIcon>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

class TImageList {
public:
    static constexpr int Width = 16;
    static constexpr int Height = 16;
    static constexpr int Count = 7;

    enum TImageIndex : int {
        iiNotebook = 0,  // blue notebook: tsActive, "пометить как активные", "Подключиться"
        iiCross = 1,     // red cross: tsCancelled, "пометить как отмененные", "Выход"
        iiBulb = 2,     // lit yellow bulb: tsImportant, "пометить как важные", "О программе"
        iiBook = 3,     // purple book: "Справка"
        iiGlobe = 4,    // globe with a web page: "Сайт программы"
        iiTick = 5,     // green tick: tsDone, "пометить как выполненные"
        iiDustbin = 6,  // grey dustbin: "удалить из базы"
    };

    enum TButtonPicture : int {
        bpNotebook,  // "Открыть задания"
        bpRedTick,   // "Применить"
        bpEnvelope,  // "Добавить в базу"
    };

    TImageList();

    // The picture at index; a null icon outside 0 .. Count - 1.
    QIcon Icon(int index) const;
    // The icon a task of this status shows in the list: the status is its image index, so 3 and 4
    // (never set by a mark, but kept as read) show the book and the globe; codes past the list
    // (7 and up) show none.
    QIcon StatusIcon(int status) const;
    static std::optional<int> StatusImage(int status);
    // The status of a task in words, for screen readers: "активное", "отменено", "важное",
    // "выполнено"; empty for a code no mark sets.
    static QString StatusWord(int status);

    // A button picture with its greyed twin as the disabled pixmap.
    static QIcon ButtonIcon(TButtonPicture picture);
    // The greyed twin of a picture: grey levels, lighter, same transparency.
    static QImage Greyed(const QImage& image);
    // The picture a resource holds, drawn at size x size pixels; a null image when it holds no such.
    static QImage Picture(const QString& resource, int size);
    // The resource of a picture drawn at size pixels; empty outside the list.
    static QString ImageResource(int index, int size = Width);
    static QString ButtonResource(TButtonPicture picture, int size = Width);

private:
    static QString Resource(const char* name, int size);
    static QIcon MakeIcon(const char* name, bool withGreyedTwin);

    std::array<QIcon, Count> FIcons;
};
