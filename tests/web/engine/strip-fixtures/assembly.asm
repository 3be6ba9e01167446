; comment
# comment
mov eax, 1 ; gone
db "a ; in", 0 # gone
; rules of the profile, one case each
x = "a ; in" ; gone
x = "a
; gone
x = "a\" ; in" ; gone
x = 'a ; in' ; gone
x = 'a
; gone
x = 'a\' ; in' ; gone
x = 1 ; gone
x = 1;gone
x = 1 # gone
x = 1#gone
