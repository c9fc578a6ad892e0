#pragma once
// Names of the service protocol's classes, for headers that only pass pointers or references.

class zServiceMessage;
class zServiceRequest;
class zCircuitPort;
class zCircuitRouter;
class zDBCatIDMap;
class zStatusResponseSM;
class zNewzOIDRequestSR;
class zNewzOIDResponseSM;
class zListResponse;
class zWaiter;
class zCircuitKeeper;
class zCircuitManager;
