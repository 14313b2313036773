carrom_test(HttpClientTest LABEL platform SOURCES HttpClientTest.cpp LIBS carrom_net carrom_test_http)
carrom_test(HttpJsonTest LABEL platform SOURCES HttpJsonTest.cpp HttpUrlTest.cpp LIBS carrom_net)
