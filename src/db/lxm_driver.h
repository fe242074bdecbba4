// Registration of LXMRDD, the system's table driver (lxm_area.h), with the
// run time's drivers.
#pragma once

namespace lexmere::db {

// Makes sure DBF, DBFFPT and DBFNTX are registered and registers LXMRDD on
// DBFNTX; calling it again does nothing. A registration that fails is the
// run time's internal error 9004, which ends the program. Start-up
// (XB_INITIALIZE) then makes LXMRDD the default driver.
void lxmrdd_register();

// Registers LXMRDD, the script-level function that names the driver (it
// does nothing; a script that calls it asks for the driver to be there).
void register_driver_functions();

}  // namespace lexmere::db
