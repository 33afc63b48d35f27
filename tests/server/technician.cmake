# The technician's calls over HTTP on a loopback port.
tavozz_server_test(tst_technicianapi)
