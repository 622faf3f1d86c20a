/*
 * Shows the window's message boxes as application-modal QMessageBoxes, builds the program's title
 * from its executable path, and routes exceptions to a stop box.
 */
#include "MessageBoxes.h"

#include "base/ErrorText.h"
#include "base/Exceptions.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QString>

#include <cctype>

namespace ravelin {

void TDialogBoxes::ShowBox(std::string_view text, std::string_view caption, TBoxIcon icon,
                           std::string_view details)
{
    // Texts are 8-bit in the local encoding, as the fields and file names are.
    QMessageBox box(icon == TBoxIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromLocal8Bit(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, QApplication::activeWindow());
    if (!details.empty())
        box.setInformativeText(
            QString::fromLocal8Bit(details.data(), static_cast<qsizetype>(details.size())));
    // exec blocks until the box is closed.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::string ApplicationTitle(std::string_view programFile)
{
    std::string_view name = programFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // With no "." the whole name is kept, so "/usr/bin/RAVELIN.bin" and "/usr/bin/ravelin" both
    // give "Ravelin".
    name = name.substr(0, name.find('.'));
    // Programs here are named in lower case, so the first letter is raised
    // to make "ravelin" a title.
    std::string title(name);
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto c = static_cast<unsigned char>(title[i]);
        // toupper and tolower need a value representable as unsigned char, hence the cast.
        title[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return title;
}

std::string ProgramTitle()
{
    // encodeName gives the path's bytes in the local 8-bit encoding, which ApplicationTitle takes.
    return ApplicationTitle(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
}

void ShowStandardError(TMessageBoxes& boxes, std::string_view title, const std::exception& error,
                       std::string_view details)
{
    // EAbort shows no box at all.
    if (dynamic_cast<const EAbort*>(&error))
        return;
    const auto* own = dynamic_cast<const Exception*>(&error);
    // The library's own exceptions show their Message rather than what().
    boxes.ShowBox(ErrorDisplayText(own ? std::string_view(own->Message()) : error.what()), title,
                  TBoxIcon::Stop, details);
}

} // namespace ravelin
