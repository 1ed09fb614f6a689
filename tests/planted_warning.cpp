// An unused variable, which -Wall reports: built only by
// tools/check-planted-warning, which reads what the compiler makes of it.
int planted_warning()
{
    int unused = 0;
    return 0;
}
