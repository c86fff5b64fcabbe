#pragma once

class CDB_CHIP_DB_ENTRY;
class FITCC_ENV;

/// Fixes the core registers that talk straight to a periphery block next to that block, before the placer runs.
class FDRGN_PERIPHERY_TO_CORE_PLACEMENT {
public:
    explicit FDRGN_PERIPHERY_TO_CORE_PLACEMENT(FITCC_ENV* env);

    /// The registers that feed only a UIB or eSRAM block. They are placed and their transfers routed; the retimer then
    /// moves them into the fabric registers in front of the block.
    bool run_uib_esram_c2p();
    /// All others, worst slack first. Routing is left to the router.
    bool run_p2c_c2p_register_placement();

private:
    FITCC_ENV* m_env;
    CDB_CHIP_DB_ENTRY* m_chip;
};
