; comment
# comment
mov eax, 1 ; gone
db "a ; in", 0 # gone
