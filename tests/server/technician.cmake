# The technician's calls over HTTP on a loopback port.
tavozz_server_test(tst_technicianapi)
# the service's data access on a server database too
tavozz_test_on_postgres(tst_technicianapi tst_technicianapi)
