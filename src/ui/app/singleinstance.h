#pragma once

#include <QLockFile>

// One running copy per logged-on user: a lock file in the user's runtime folder, held until the
// process ends. A copy whose lock fails ends without a word.
class SingleInstance
{
public:
    SingleInstance();
    bool acquire();
    // Lets the next copy start (the lock also ends with the process).
    bool release();
    static QString lockFilePath();

private:
    QLockFile m_lock;
};
