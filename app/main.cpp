// TesselApp's entry point. The application object takes over here once the
// wizard exists; until then the program starts and ends without work.
int main()
{
    return 0;
}
