#pragma once

class CDB_CHIP_DB_ENTRY;
class FITCC_ENV;

/// Gives each terminal that carries a device port name the pin of that name. It may run any number of times.
class FDRGN_PORT_TRANSLATION {
public:
    explicit FDRGN_PORT_TRANSLATION(const FITCC_ENV* env);

    /// A name that the block does not have is an error for the user.
    void run() const;

private:
    CDB_CHIP_DB_ENTRY* m_chip_db_entry;
    bool m_verbose;
    bool m_ignore_test_atoms;
};
