#include "program.h"

#include "batchreport.h"
#include "catalog/tfcatalog.h"
#include "common/placement.h"
#include "journal/tfmain.h"
#include "settings/appcontext.h"
#include "singleinstance.h"
#include "startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// Qt's own dialogs (files, fonts, printing) speak Russian.
void loadRussianTranslations(QApplication &app)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &name : {QStringLiteral("qtbase_ru"), QStringLiteral("qt_ru")}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(name, dir))
            app.installTranslator(translator);
        else
            delete translator;
    }
}

bool helpRequested(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

// Answers --help without a window and without making a program folder where it is run.
void printUsage()
{
    std::fputs(QStringLiteral("Корвена 2009: сметы на строительные, ремонтные и отделочные работы.\n"
                              "\n"
                              "  korvena [--dir ПАПКА]\n"
                              "      открыть программу; ПАПКА — папка программы (по умолчанию текущая)\n"
                              "  korvena [--dir ПАПКА] --report ВИД [--estimate Id] --pdf ФАЙЛ\n"
                              "      напечатать форму в PDF без окон: 1 — смета, 2 — расчет стоимости (с --estimate),\n"
                              "      3 — каталог, 6 — журнал смет, 7 — реестр по бригадам, 8 — реестр по заказчикам,\n"
                              "      9 — оплата и расходы\n"
                              "  korvena --help\n"
                              "      эта справка\n")
                   .toLocal8Bit()
                   .constData(),
               stdout);
}

// Said on standard error, as the help is said on standard output. Asked once the application has
// taken its own options off the command line.
bool argumentsAccepted()
{
    const QString problem = Startup::argumentsProblem(QCoreApplication::arguments());
    if (problem.isEmpty())
        return true;
    std::fputs((problem + u'\n').toLocal8Bit().constData(), stderr);
    return false;
}

} // namespace

int runProgram(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (helpRequested(arguments)) {
        printUsage();
        return 0;
    }
    // A printout for a script needs no screen and no single-instance lock.
    if (BatchReport::isRequested(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        if (!argumentsAccepted())
            return 2;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        return BatchReport::run(arguments);
    }
    QApplication app(argc, argv);
    if (!argumentsAccepted())
        return 2;
    SingleInstance instance;
    if (!instance.acquire())
        return 0;

    QApplication::setApplicationName(QStringLiteral("Корвена 2009"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/korvena.svg")));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    loadRussianTranslations(app);

    std::unique_ptr<AppContext> context = Startup::openWorkplace(Startup::programDir(QApplication::arguments()));
    if (!context)
        return 1;

    TfMain journal(*context);
    Placement::setMainWindow(&journal);
    // The catalog window is made once and kept for the whole run. It is a window of its own, so
    // that it can be used beside the estimate editor.
    TfCatalog catalog(*context);
    journal.show();
    return app.exec();
}
